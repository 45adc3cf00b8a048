# Installation into the standard places under the prefix, and a Debian package
# whose dependencies dpkg-shlibdeps computes from the binary. lintian --pedantic
# passes on it: scripts/check-package builds it and checks.
include(GNUInstallDirs)

# The release being built is the top entry of the changelog; the version there
# and the project's must agree.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^corvel \\(([^)]+)\\)")
    message(FATAL_ERROR "packaging/changelog: the first line is not a changelog entry")
endif()
set(CORVEL_RELEASE_VERSION ${CMAKE_MATCH_1})
if(NOT CORVEL_RELEASE_VERSION STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog names ${CORVEL_RELEASE_VERSION}, the project "
                        "${PROJECT_VERSION}: add a changelog entry for the new version")
endif()
foreach(line IN LISTS changelog_lines)
    if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
        set(day ${CMAKE_MATCH_1})
        set(year ${CMAKE_MATCH_3})
        set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(FIND months ${CMAKE_MATCH_2} month)
        math(EXPR month "${month} + 1")
        string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
        string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
        set(CORVEL_RELEASE_DATE ${year}-${month}-${day})
        break()
    endif()
endforeach()

install(TARGETS corvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The graphical module, in a private directory the executable finds from its own place.
install(TARGETS corvel-gui LIBRARY DESTINATION ${CORVEL_GUI_MODULE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/${CORVEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The popup's app_id on Wayland names this entry (hidden from menus), which
# gives compositors its icon and name.
install(FILES ${CMAKE_SOURCE_DIR}/resources/${CORVEL_APP_ID}.Popup.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The software centres' entry (AppStream).
configure_file(${CMAKE_SOURCE_DIR}/resources/${CORVEL_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${CORVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${CORVEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
# And once more where Plasma looks for tray icons it draws at the screen's
# scale: its desktop theme, whose own themes fall back to "default".
install(FILES ${CORVEL_PLASMA_THEME_ICONS}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/plasma/desktoptheme/default/icons)
# Completion, where bash-completion, zsh and fish look for a command's own.
install(FILES ${CMAKE_SOURCE_DIR}/resources/completions/corvel.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corvel)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completions/_corvel
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${CMAKE_SOURCE_DIR}/resources/completions/corvel.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The manual page, written in scdoc's markup and compressed as Debian ships them.
find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
set(manual ${CMAKE_BINARY_DIR}/corvel.1.gz)
add_custom_command(
    OUTPUT ${manual}
    COMMAND sh -c "\"$0\" < \"$1\" | gzip -9n > \"$2\"" ${SCDOC_EXECUTABLE}
            ${CMAKE_SOURCE_DIR}/doc/corvel.1.scd ${manual}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/corvel.1.scd
    VERBATIM
    COMMENT "Generating the manual page corvel.1")
add_custom_target(corvel-manual ALL DEPENDS ${manual})
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's documentation directory: the machine-readable copyright (Corvel's
# licence and the built-in icon set's) and the changelog.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/changelog ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(corvel-changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvel)
# The lintian tags that do not apply, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME corvel)

# Stripped (install --strip, and the package) without the compiler's notes.
string(CONFIGURE [[
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary @CMAKE_INSTALL_BINDIR@/corvel @CORVEL_GUI_MODULE_DIR@/libcorvel-gui.so)
            execute_process(COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                                    "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${binary}"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]] strip_notes @ONLY)
install(CODE "${strip_notes}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VENDOR "The Corvel developers")
set(CPACK_PACKAGE_CONTACT "The Corvel developers <maintainers@corvel.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray utility that shows and switches the active gcloud context")
# Lines of at most 80 columns, as Debian asks.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvel shows which gcloud configuration, account, project, impersonated\n"
    "service account and Application Default Credentials are active, and switches\n"
    "any of them in one or two clicks, following every change made with gcloud in\n"
    "a terminal. Its status command prints the active context for shell prompts.")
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
