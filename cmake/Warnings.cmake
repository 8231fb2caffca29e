# Warning and sanitizer flags shared by every target of the project.
add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wpedantic)
if(QUORVEL_WERROR)
  target_compile_options(quorvel_options INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O2 and above reports overlapping copies inside std::string's own concatenation
  # (GCC bug 105651), so an optimised build would fail with warnings as errors.
  target_compile_options(quorvel_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
if(QUORVEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUORVEL_FUZZ needs clang (libFuzzer); see the asan preset")
endif()
if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(quorvel_options INTERFACE ${_san})
  target_link_options(quorvel_options INTERFACE ${_san})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis under the sanitizers reports uninitialised reads inside the standard
    # library that are not there; the sanitizers themselves check the real thing.
    target_compile_options(quorvel_options INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()
if(QUORVEL_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs add the fuzzer's main. Nothing
  # else links the fuzzer, so the test programs of the same tree run as they are.
  target_compile_options(quorvel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
# Invariant checks (QUORVEL_ASSERT, platform/log/assert.h): on in debug and sanitizer builds,
# compiled out of release builds.
if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  target_compile_definitions(quorvel_options INTERFACE QUORVEL_ASSERTS)
else()
  target_compile_definitions(quorvel_options INTERFACE $<$<CONFIG:Debug>:QUORVEL_ASSERTS>)
endif()

# A shared library must resolve every symbol it uses from what it links: an engine call into
# the game fails to link instead of being found at run time. Clang leaves the sanitizer
# runtimes out of shared libraries (the program brings them), so its sanitizer builds skip it.
if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (QUORVEL_SANITIZE OR QUORVEL_FUZZ)))
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")
endif()
