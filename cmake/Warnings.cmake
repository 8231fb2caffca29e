# Warning and sanitizer flags shared by every target of the project.
add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wpedantic)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_options INTERFACE -Werror)
endif()
if(QUORVEL_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(quorvel_options INTERFACE ${_san})
  target_link_options(quorvel_options INTERFACE ${_san})
  # GCC's flow analysis under the sanitizers reports uninitialised reads inside the standard
  # library that are not there; the sanitizers themselves check the real thing.
  target_compile_options(quorvel_options INTERFACE -Wno-maybe-uninitialized)
endif()
if(QUORVEL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the fuzzer's main.
  set(_fuzz_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(quorvel_options INTERFACE -fsanitize=fuzzer-no-link ${_fuzz_san})
  target_link_options(quorvel_options INTERFACE ${_fuzz_san})
endif()
