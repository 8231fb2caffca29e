# The web target's toolchain: Debian's Emscripten (its own CMake platform file).
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _em_root
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT _em_root)
  set(_em_root /usr/share/emscripten)
endif()
include("${_em_root}/cmake/Modules/Platform/Emscripten.cmake")
