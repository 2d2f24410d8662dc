# What `cmake --install` lays out for a Linux desktop, and the Debian package
# that `cpack -G DEB` makes of it.
include(GNUInstallDirs)

set(TAVOREN_PACKAGE_MAINTAINER "Tavoren maintainers" CACHE STRING
    "the Debian package's Maintainer field, \"Name <address>\"")

install(TARGETS tavoren tavoren-cmd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${PROJECT_SOURCE_DIR}/packaging/tavoren.desktop.in
               ${PROJECT_BINARY_DIR}/packaging/${TAVOREN_APP_ID}.desktop @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${TAVOREN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${PROJECT_SOURCE_DIR}/packaging/tavoren.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${TAVOREN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${TAVOREN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Every size the drawing program makes (assets/draw.sh), under the theme name.
set(icon_theme ${PROJECT_SOURCE_DIR}/assets/icon/hicolor)
file(GLOB icon_sizes CONFIGURE_DEPENDS RELATIVE ${icon_theme} ${icon_theme}/*x*)
foreach(size IN LISTS icon_sizes)
  install(FILES ${icon_theme}/${size}/apps/tavoren.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${TAVOREN_APP_ID}.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavoren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the Tavoren browser game")
set(CPACK_PACKAGE_DESCRIPTION [[
Tavoren shows the game's portal in a skinned launcher window with an
embedded browser, and plays the game in a borderless window of its own
that hides to a tray icon. tavoren-cmd talks to the running program's
command service on 127.0.0.1.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOREN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The Qt libraries come from what the binaries link; the fonts are looked up by
# name at run time: the Chinese texts, and a face of Tahoma's metrics.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
