# Installing Velmora as a desktop game: the programs under their installed names in
# VELMORA_INSTALL_BINDIR (games/ by default), the data tree read-only at share/velmora (the
# programs look for it at <their folder>/../share/velmora, so the tree works under any prefix),
# icons, menu entries, AppStream metainfo, manual pages, the licence, the copyright file and the
# changelog; and a Debian package of all that through CPack.
set(VELMORA_SHARE share/velmora)
set(VELMORA_DOC share/doc/velmora)
set(VELMORA_DEFAULT_MAINTAINER "Velmora Developers <velmora@users.noreply.codeberg.org>")
set(VELMORA_MAINTAINER ${VELMORA_DEFAULT_MAINTAINER}
    CACHE STRING "Maintainer of the Debian package and of its changelog entries")
# Build folders configured before keep the former default, an address lintian refuses.
if(VELMORA_MAINTAINER STREQUAL "Velmora maintainers <velmora@localhost>")
  set_property(CACHE VELMORA_MAINTAINER PROPERTY VALUE ${VELMORA_DEFAULT_MAINTAINER})
endif()
find_program(VELMORA_PYTHON NAMES python3 REQUIRED)
find_program(VELMORA_GZIP NAMES gzip REQUIRED)
set(VELMORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# gzip -9n: the smallest file, without name or time stamp, so the same input gives the same bytes.
function(velmora_gzip input output)
  execute_process(COMMAND ${VELMORA_GZIP} -9n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${input}: ${failed}")
  endif()
endfunction()

foreach(program game:velmora editor:velmora-editor configtool:velmora-config server:velmora-server)
  string(REPLACE ":" ";" names ${program})
  list(GET names 0 target)
  list(GET names 1 installed)
  if(TARGET ${target})
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${VELMORA_INSTALL_BINDIR} RENAME ${installed})
    # install(PROGRAMS) is not stripped by `cmake --install --strip` or CPack; do it the way
    # install(TARGETS) does, with Debian's options for programs.
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_BINDIR}/${installed}\"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"strip ${installed}: \${failed}\")
  endif()
endif()")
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

# NEWS.md is the one list of releases: it becomes the Debian-format changelog and gives the
# metainfo its release date; its newest release must be the project version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md
                                                               ${CMAKE_CURRENT_LIST_DIR}/news-to-changelog.py)
file(MAKE_DIRECTORY ${VELMORA_PACKAGING_OUT})
execute_process(COMMAND ${VELMORA_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/news-to-changelog.py ${PROJECT_SOURCE_DIR}/NEWS.md
                        ${PROJECT_VERSION} ${VELMORA_MAINTAINER} ${VELMORA_PACKAGING_OUT}/changelog
                OUTPUT_VARIABLE VELMORA_RELEASE_DATE ERROR_VARIABLE news_error RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "NEWS.md: ${news_error}")
endif()
velmora_gzip(${VELMORA_PACKAGING_OUT}/changelog ${VELMORA_PACKAGING_OUT}/changelog.gz)

configure_file(${CMAKE_CURRENT_LIST_DIR}/velmora.metainfo.xml.in
               ${VELMORA_PACKAGING_OUT}/org.velmora.Velmora.metainfo.xml @ONLY)
install(FILES ${VELMORA_PACKAGING_OUT}/org.velmora.Velmora.metainfo.xml DESTINATION share/metainfo)

# Manual pages: section 6 (games), the version filled in from the project's.
set(VELMORA_MAN_PAGES velmora.6 velmora-editor.6 velmora-config.6 velmora-server.6)
foreach(page ${VELMORA_MAN_PAGES})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.in ${VELMORA_PACKAGING_OUT}/man/${page} @ONLY)
  velmora_gzip(${VELMORA_PACKAGING_OUT}/man/${page} ${VELMORA_PACKAGING_OUT}/man/${page}.gz)
  install(FILES ${VELMORA_PACKAGING_OUT}/man/${page}.gz DESTINATION share/man/man6)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/COPYING ${CMAKE_CURRENT_LIST_DIR}/copyright ${VELMORA_PACKAGING_OUT}/changelog.gz
        DESTINATION ${VELMORA_DOC})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/licences/ DESTINATION ${VELMORA_DOC})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view infantry battle game with a battlefield editor")
# CPack indents the lines after the summary itself.
# CPack indents each line by one space; Debian wants at most 80 characters a line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora is a two-dimensional, side-view infantry battle game: soldiers of two\nsides arrive by parachute and fight for the flags of a battlefield. The player\nsteers one soldier; the computer steers all others. A battlefield editor and a\nsettings dialog come with it.")
set(CPACK_PACKAGE_CONTACT ${VELMORA_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Stripped programs (see the install(CODE) above); no debug symbols are packed.
set(CPACK_STRIP_FILES ON)
# Libraries the binaries link are found by dpkg-shlibdeps; OpenGL is loaded at run time by SDL and
# libepoxy, so its library and drivers are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, hicolor-icon-theme")
include(CPack)
