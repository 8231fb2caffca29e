# The web program: quorvel.js, quorvel.wasm and quorvel.data (the assets, at /assets), with
# the repo's web/ folder (the page) copied beside them into QUORVEL_WEB_OUT.
set(QUORVEL_WEB_OUT "${PROJECT_BINARY_DIR}/web" CACHE PATH "Where the web build is written")
set(QUORVEL_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(NOT EXISTS ${QUORVEL_WEB_FONT})
  message(FATAL_ERROR "web: no font at ${QUORVEL_WEB_FONT} (make deps installs fonts-dejavu-core)")
endif()

# EM_ASM blocks name their arguments $0, $1 ... (after the warning flags, which -Wpedantic is in).
target_compile_options(quorvel_options INTERFACE -Wno-dollar-in-identifier-extension)

# Components register themselves from static initialisers, so every object of the libraries
# is kept (they come again, in their usual place, further along the link line).
target_link_libraries(quorvel_all INTERFACE quorvel_app quorvel_game quorvel_platform)
target_link_options(quorvel PRIVATE "LINKER:--whole-archive" $<TARGET_FILE:quorvel_app>
  $<TARGET_FILE:quorvel_game> $<TARGET_FILE:quorvel_platform> "LINKER:--no-whole-archive")

set_target_properties(quorvel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_WEB_OUT})
target_link_options(quorvel PRIVATE
  -fexceptions
  -sDISABLE_EXCEPTION_CATCHING=0
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sMODULARIZE=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  "-sEXPORTED_FUNCTIONS=['_main','_fflush']"
  # What SDL's Web Audio and event code call in Emscripten's library.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web_library_funcs.txt"
  # (SHELL: keeps each flag with its value: CMake folds repeated options into one.)
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.py"
  # The font the desktop build takes from the system (fonts-dejavu-core), at the same path.
  "SHELL:--preload-file ${QUORVEL_WEB_FONT}@${QUORVEL_WEB_FONT}")
set_property(TARGET quorvel APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/assets")

# The page's own files, copied every build so an edited page is picked up.
add_custom_command(TARGET quorvel POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/web -DTO=${QUORVEL_WEB_OUT}
          -P ${PROJECT_SOURCE_DIR}/cmake/WebCopyPage.cmake
  VERBATIM)
