# Install layout and the Debian package.
#
#   bin/quorvel                                  the program
#   lib/quorvel/libquorvel_*.so                  its private libraries (found via RPATH)
#   share/quorvel/                               the assets (found from the program's place)
#   share/applications/quorvel.desktop           the desktop entry
#   share/icons/hicolor/<size>/apps/quorvel.png  the icon, drawn by tools/icon_renderer
#
# The tree is relocatable: the program finds its libraries through $ORIGIN and its assets as
# ../share/quorvel, so a DESTDIR or --prefix install runs where it lands.

set(QUORVEL_INSTALL_LIBDIR lib/quorvel)
set_target_properties(quorvel PROPERTIES INSTALL_RPATH "$ORIGIN/../${QUORVEL_INSTALL_LIBDIR}")
set_target_properties(quorvel_platform quorvel_game quorvel_app PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS quorvel RUNTIME DESTINATION bin)
install(TARGETS quorvel_platform quorvel_game quorvel_app
  LIBRARY DESTINATION ${QUORVEL_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/quorvel)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quorvel.desktop DESTINATION share/applications)
foreach(_size 64 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quorvel-${_size}.png
          DESTINATION share/icons/hicolor/${_size}x${_size}/apps RENAME quorvel.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <quorvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D runner game: grow wings or fins and land on the best board")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a runner along a path through pickups that grow it towards a flying or a swimming "
    "form, choose a way at the gate, and tap and hold to land on a row of multiplier boards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time libraries come from the shared objects themselves; our own private ones are
# in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/src")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

# The install test drives this build's own install and package steps.
if(TARGET test_install)
  target_compile_definitions(test_install PRIVATE
    QUORVEL_BUILD_DIR="${CMAKE_BINARY_DIR}" QUORVEL_CMAKE_COMMAND="${CMAKE_COMMAND}"
    QUORVEL_CPACK_COMMAND="${CMAKE_CPACK_COMMAND}")
  add_dependencies(test_install quorvel)
endif()
