# Installing Velmora as a desktop game: the programs under their installed names, the data tree
# read-only beside them (the programs look for it at bin/../share/velmora, so both folder names
# are fixed and the tree works under any prefix), icons, menu entries, AppStream metainfo and the
# licences; and a Debian package of all that through CPack.
set(VELMORA_SHARE share/velmora)

foreach(program game:velmora editor:velmora-editor configtool:velmora-config)
  string(REPLACE ":" ";" names ${program})
  list(GET names 0 target)
  list(GET names 1 installed)
  if(TARGET ${target})
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION bin RENAME ${installed})
  endif()
endforeach()

# The generated tree, without whatever a developer's run left in it.
install(DIRECTORY ${VELMORA_DATA_DIR}/ DESTINATION ${VELMORA_SHARE}
        PATTERN config.cfg EXCLUDE
        PATTERN *.tmp EXCLUDE)
install(DIRECTORY ${VELMORA_DATA_DIR}/icons/hicolor DESTINATION share/icons)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velmora.desktop ${CMAKE_CURRENT_LIST_DIR}/velmora-editor.desktop
              ${CMAKE_CURRENT_LIST_DIR}/velmora-config.desktop
        DESTINATION share/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/org.velmora.Velmora.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.velmora.Velmora.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/licences/ DESTINATION share/doc/velmora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view infantry battle game with a battlefield editor")
# CPack indents the lines after the summary itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora is a two-dimensional, side-view infantry battle game: soldiers of two sides\narrive by parachute and fight for the flags of a battlefield. The player steers one\nsoldier; the computer steers all others. A battlefield editor and a settings dialog\ncome with it.")
set(VELMORA_MAINTAINER "Velmora maintainers <velmora@localhost>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${VELMORA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Libraries the binaries link are found by dpkg-shlibdeps; OpenGL is loaded at run time by SDL and
# libepoxy, so its library and drivers are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, hicolor-icon-theme")
include(CPack)
