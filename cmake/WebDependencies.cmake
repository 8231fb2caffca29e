# The web target's dependencies: the libraries scripts/web_deps.sh built for WebAssembly into
# QUORVEL_WEB_PREFIX and the header-only ones linked into its include folder. The targets
# carry the desktop's names, so the rest of the build reads the same.
set(QUORVEL_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "Where scripts/web_deps.sh installed the web target's libraries")
set(_web_inc "${QUORVEL_WEB_PREFIX}/include")
# The game reports errors as exceptions: Emscripten's catching is off unless asked for.
add_compile_options(-fexceptions)
set(_web_lib "${QUORVEL_WEB_PREFIX}/lib")
if(NOT EXISTS "${_web_lib}/libSDL2.a")
  message(FATAL_ERROR "web: no libraries in ${QUORVEL_WEB_PREFIX}; run scripts/web_deps.sh")
endif()

function(quorvel_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  if(ARG_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  endif()
endfunction()

quorvel_web_target(SDL2::SDL2 INCLUDES ${_web_inc} ${_web_inc}/SDL2 LIBS ${_web_lib}/libSDL2.a)
quorvel_web_target(glm::glm INCLUDES ${_web_inc})
quorvel_web_target(nlohmann_json::nlohmann_json INCLUDES ${_web_inc})
quorvel_web_target(fmt::fmt INCLUDES ${_web_inc} DEFINES FMT_HEADER_ONLY)
quorvel_web_target(spdlog::spdlog INCLUDES ${_web_inc} DEFINES SPDLOG_HEADER_ONLY
                   SPDLOG_FMT_EXTERNAL LIBS fmt::fmt)
quorvel_web_target(CLI11::CLI11 INCLUDES ${_web_inc})
quorvel_web_target(SQLite::SQLite3 INCLUDES ${_web_inc} LIBS ${_web_lib}/libsqlite3.a)
quorvel_web_target(PkgConfig::STB INCLUDES ${_web_inc}/stb ${_web_inc} LIBS ${_web_lib}/libstb.a)
quorvel_web_target(PkgConfig::IMGUI INCLUDES ${_web_inc}/imgui LIBS ${_web_lib}/libimgui.a)
# WebGL 2 comes with Emscripten's GL library; UUIDs from the browser's random source.
quorvel_web_target(PkgConfig::EPOXY)
quorvel_web_target(PkgConfig::UUID)
set(IMGUI_INCLUDE_DIRS ${_web_inc}/imgui)

add_library(quorvel_bullet INTERFACE)
target_include_directories(quorvel_bullet SYSTEM INTERFACE ${_web_inc}/bullet)
target_link_libraries(quorvel_bullet INTERFACE ${_web_lib}/libBulletDynamics.a
                      ${_web_lib}/libBulletCollision.a ${_web_lib}/libLinearMath.a)
add_library(quorvel_tweeny INTERFACE)
target_include_directories(quorvel_tweeny SYSTEM INTERFACE ${_web_inc})
