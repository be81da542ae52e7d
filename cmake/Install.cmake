# `cmake --install` lays the game out as Linux desktop games are: the program in bin, its data in
# share/lipstick/assets (where the program looks, see src/platform/core/AssetFolder.h), a desktop entry and an
# icon named after the app identifier, so menus list the game under its product name.
include(GNUInstallDirs)

install(TARGETS lipstick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lipstick/assets)

set(LIPSTICK_DESKTOP_FILE ${CMAKE_BINARY_DIR}/${LIPSTICK_APP_IDENTIFIER}.desktop)
configure_file(${CMAKE_SOURCE_DIR}/packaging/lipstick.desktop.in ${LIPSTICK_DESKTOP_FILE} @ONLY)
install(FILES ${LIPSTICK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lipstick.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LIPSTICK_APP_IDENTIFIER}.svg)
