# Install layout and the Debian package.
#
#   games/quorvel                                       the program
#   lib/<multiarch>/quorvel/libquorvel_*.so             its private libraries (found via RUNPATH)
#   share/quorvel/                                      the assets (found from the program's place)
#   share/applications/quorvel.desktop                  the desktop entry
#   share/icons/hicolor/<size>/apps/quorvel.{png,svg}   the icon, drawn by tools/icon_renderer
#   share/metainfo/org.quorvel.Quorvel.metainfo.xml     the AppStream description
#   share/man/man6/quorvel.6.gz                         the manual page, written by the program
#   share/doc/quorvel/{copyright,changelog.gz}          licences and the changelog
#
# The tree is relocatable: the program finds its libraries through $ORIGIN and its assets as
# ../share/quorvel, so a DESTDIR or --prefix install runs where it lands. The libraries sit
# outside the linker's own directories, so the package needs no ldconfig call.

set(QUORVEL_PACKAGE_MAINTAINER "Quorvel Developers <maintainers@quorvel.org>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

set(QUORVEL_INSTALL_BINDIR games)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUORVEL_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quorvel)
else()
  set(QUORVEL_INSTALL_LIBDIR lib/quorvel)
endif()
set(QUORVEL_INSTALL_DOCDIR share/doc/quorvel)
set_target_properties(quorvel PROPERTIES INSTALL_RPATH "$ORIGIN/../${QUORVEL_INSTALL_LIBDIR}")
set_target_properties(quorvel_platform quorvel_game quorvel_app PROPERTIES INSTALL_RPATH
  "$ORIGIN")
# Hardened as Debian builds its packages: read-only relocations bound at start-up, and the
# checked string and memory functions in optimised builds. Release builds keep debug
# information too, for the dbgsym package (it changes no generated code).
foreach(_target quorvel quorvel_platform quorvel_game quorvel_app)
  target_link_options(${_target} PRIVATE "LINKER:-z,relro,-z,now")
  if(NOT QUORVEL_SANITIZE)
    target_compile_definitions(${_target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:_FORTIFY_SOURCE=2>)
  endif()
  target_compile_options(${_target} PRIVATE $<$<CONFIG:Release>:-g>)
endforeach()

# The date of this version, for the changelog and the AppStream release entry.
set(QUORVEL_RELEASE_DATE 2026-12-25)
set(QUORVEL_RELEASE_DATE_RFC2822 "Fri, 25 Dec 2026 12:00:00 +0000")

# Generated files: the manual page from the program's own option table (--man-page), the
# AppStream metainfo and the changelog with this version (and maintainer), the manual page and
# changelog compressed as Debian wants them.
set(_man ${CMAKE_BINARY_DIR}/packaging/quorvel.6)
set(_metainfo ${CMAKE_BINARY_DIR}/packaging/org.quorvel.Quorvel.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/org.quorvel.Quorvel.metainfo.xml.in ${_metainfo}
               @ONLY)
set(_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${_changelog} @ONLY)
add_custom_command(
  OUTPUT ${_man}.gz
  COMMAND sh -c "\"$0\" --man-page > \"$1\" && gzip -9nf \"$1\"" $<TARGET_FILE:quorvel> ${_man}
  DEPENDS quorvel
  COMMENT "Writing the manual page quorvel.6"
  VERBATIM)
add_custom_command(
  OUTPUT ${_changelog}.gz
  COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${_changelog} ${_changelog}.gz
  DEPENDS ${_changelog}
  VERBATIM)
add_custom_target(quorvel_packaging_files ALL DEPENDS ${_man}.gz ${_changelog}.gz)
# Everything the package ships, and nothing else: `make package` builds this, then runs CPack.
# CPack's install step would otherwise build every target first (tests and benchmarks too).
add_custom_target(quorvel_shipped DEPENDS quorvel quorvel_packaging_files)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quorvel RUNTIME DESTINATION ${QUORVEL_INSTALL_BINDIR})
install(TARGETS quorvel_platform quorvel_game quorvel_app
  LIBRARY DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/quorvel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvel.desktop DESTINATION share/applications)
install(FILES ${_metainfo} DESTINATION share/metainfo)
foreach(_size 16 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quorvel-${_size}.png
          DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME quorvel.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quorvel.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_man}.gz DESTINATION share/man/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${QUORVEL_INSTALL_DOCDIR})
install(FILES ${_changelog}.gz DESTINATION ${QUORVEL_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D runner game: grow wings or fins and land on the best board")
# One string with its own line breaks: Debian shows each line as it is (80 columns at most).
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a runner along a path through pickups that grow it towards a flying or a\n"
    "swimming form, choose a way at the gate, and tap and hold to land on a row of\n"
    "multiplier boards.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Stripped binaries: CPack moves their debug symbols into a separate quorvel-dbgsym .ddeb
# beside the package (found by build id under /usr/lib/debug) and strips what remains, so
# CPack's own stripping stays off (it would leave no symbols to move).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The run-time libraries come from the shared objects themselves; our own private ones are
# in the package. SDL and the GL loader open the GL and EGL libraries at run time, and the
# text is drawn with DejaVu Sans, so those are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/src")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
if(QUORVEL_SDL_ON_DEMAND)
  # The engine opens SDL itself when it first needs it, so no shared object names it.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsdl2-2.0-0 (>= 2.24)")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

# The install test drives this build's own install and package steps.
if(TARGET test_install)
  target_compile_definitions(test_install PRIVATE
    QUORVEL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUORVEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
    QUORVEL_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}"
    QUORVEL_INSTALL_BINDIR="${QUORVEL_INSTALL_BINDIR}")
  add_dependencies(test_install quorvel_shipped)
endif()
