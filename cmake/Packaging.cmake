# Installation into the standard places under the prefix, and a Debian package
# whose dependencies dpkg-shlibdeps computes from the binary.
include(GNUInstallDirs)

install(TARGETS corvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The graphical module, in a private directory the executable finds from its own place.
install(TARGETS corvel-gui LIBRARY DESTINATION ${CORVEL_GUI_MODULE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/corvel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The popup's app_id on Wayland names this entry (hidden from menus), which
# gives compositors its icon and name.
install(FILES ${CMAKE_SOURCE_DIR}/resources/com.tarnwick.Corvel.Popup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The application icon (scalable, and the usual bitmap sizes rendered from it
# with rsvg-convert -w N -h N) and the tray icons, so that panels can draw
# them by name from the hicolor theme. The theme's index belongs to its own
# package (hicolor-icon-theme).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons PATTERN index.theme EXCLUDE)
# The tray icons again in a whole icon theme of our own, index included, which
# the status item names to panels as its IconThemePath: some (waybar) search
# that folder alone, and /usr/local or /opt have no hicolor index of their own.
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/index.theme
        DESTINATION ${CMAKE_INSTALL_DATADIR}/corvel/icons/hicolor)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/scalable/status
        DESTINATION ${CMAKE_INSTALL_DATADIR}/corvel/icons/hicolor/scalable)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/corvel)
# Debian looks for the licence here.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvel
        RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VENDOR "The Corvel developers")
set(CPACK_PACKAGE_CONTACT "The Corvel developers <maintainers@corvel.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "System-tray utility that shows and switches the active gcloud context")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvel shows which gcloud configuration, account, project, impersonated service account and\n"
    "Application Default Credentials are active, and switches any of them in one or two clicks,\n"
    "following every change made with gcloud in a terminal.")
# The build keeps its debug information; the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 platform plugin and the SVG image plugins come with the libraries
# dpkg-shlibdeps finds; Wayland's plugin is loaded at run time only (without
# it Qt uses X11 through XWayland), and gcloud itself is installed apart.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, google-cloud-cli")
# GNOME shows tray icons only with this extension.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-shell-extension-appindicator")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CORVEL_WEBSITE_URL}")
include(CPack)
