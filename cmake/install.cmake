# What `cmake --install` puts in a prefix, and the Debian package CPack makes
# of it. The programs find their data in ../share/gridcaster from their own
# folder (core/assets.h), so an installed tree works wherever it is moved or
# extracted. raylib is linked in statically; the package depends only on the
# shared libraries the programs really link, as dpkg-shlibdeps finds them.
include(GNUInstallDirs)

# The project has no published home yet: a packager points these at it.
set(GRIDCASTER_APP_ID "example.gridcaster.gridcaster" CACHE STRING
  "Reverse-DNS name of the desktop entry and the AppStream component")
set(GRIDCASTER_HOMEPAGE "https://gridcaster.example" CACHE STRING
  "Where the project is published; the AppStream screenshot is docs/screenshot.png there")
set(GRIDCASTER_CONTACT "the gridcaster developers <gridcaster@gridcaster.example>" CACHE STRING
  "The Debian package's maintainer")
set(GRIDCASTER_RELEASE_DATE 2026-12-26)

set(GRIDCASTER_DATA_DIR "${CMAKE_INSTALL_DATADIR}/gridcaster")
set(GRIDCASTER_GENERATED "${PROJECT_BINARY_DIR}/install")
# The man pages compressed, as Debian keeps them; -n leaves the time out, so
# the same page gives the same bytes.
set(GRIDCASTER_MAN_PAGES)
foreach(page gridcaster.6 gridcaster_demo.6)
  configure_file("${PROJECT_SOURCE_DIR}/docs/man/${page}.in" "${GRIDCASTER_GENERATED}/${page}" @ONLY)
  add_custom_command(OUTPUT "${GRIDCASTER_GENERATED}/${page}.gz"
    COMMAND gzip -9nkf "${GRIDCASTER_GENERATED}/${page}"
    DEPENDS "${GRIDCASTER_GENERATED}/${page}" VERBATIM)
  list(APPEND GRIDCASTER_MAN_PAGES "${GRIDCASTER_GENERATED}/${page}.gz")
endforeach()
add_custom_target(gridcaster_man_pages ALL DEPENDS ${GRIDCASTER_MAN_PAGES})
configure_file("${PROJECT_SOURCE_DIR}/data/gridcaster.desktop.in"
  "${GRIDCASTER_GENERATED}/${GRIDCASTER_APP_ID}.desktop" @ONLY)
configure_file("${PROJECT_SOURCE_DIR}/data/gridcaster.metainfo.xml.in"
  "${GRIDCASTER_GENERATED}/${GRIDCASTER_APP_ID}.metainfo.xml" @ONLY)

install(TARGETS gridcaster gridcaster_demo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets" "${PROJECT_SOURCE_DIR}/demos" DESTINATION "${GRIDCASTER_DATA_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES ${GRIDCASTER_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${GRIDCASTER_GENERATED}/${GRIDCASTER_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${GRIDCASTER_GENERATED}/${GRIDCASTER_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# Cut from docs/screenshot.png: convert -crop 450x450+350+0 +repage -resize SIZExSIZE -strip.
foreach(size 48 256)
  install(FILES "${PROJECT_SOURCE_DIR}/data/icons/gridcaster-${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME gridcaster.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridcaster)
set(CPACK_PACKAGE_VENDOR "the gridcaster developers")
set(CPACK_PACKAGE_CONTACT "${GRIDCASTER_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small first-person game drawn by a software grid ray caster")
set(CPACK_PACKAGE_DESCRIPTION "A first-person game prototype: a 30 x 30 grid level whose view is computed
on the processor every frame, with a headless demo player that replays
recorded games.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GRIDCASTER_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL loads the OpenGL library when the window opens, so no link shows it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
