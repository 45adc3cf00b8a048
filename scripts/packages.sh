# The Debian packages each README command needs; sourced by the scripts that install them.
build_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qcoro-qt6-dev libgl-dev
    libsqlite3-dev libsimdjson-dev libxcb1-dev libxcb-shape0-dev
    qt6-qpa-plugins
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    scdoc
)
# What scripts/package adds: CPack's Debian generator runs file(1) on every
# installed file to find the binaries, and dpkg-shlibdeps computes their
# dependencies.
package_packages=(
    file dpkg-dev
)
# What scripts/check-package adds: the checks a distribution runs on a package,
# and debootstrap for the fresh Debian 12 it installs the package into.
package_check_packages=(
    lintian appstream desktop-file-utils debootstrap
)
# What the test suites drive: a virtual X server, a tray host, a private D-Bus
# session, clicks, the accessibility bus the end-to-end run reads the popup
# through, the desktop entry validator, and the shells the shell integration
# and its completion are run in (bash is always there).
test_packages=(
    xvfb xauth trayer xdotool dbus dbus-x11 desktop-file-utils at-spi2-core python3-pyatspi
    zsh fish
)
# What tests/desktops/run-all needs beside the desktop kit's own packages: gjs
# runs GNOME's notification server, which the kit's GNOME session lacks without
# it; plasma-desktop holds the shell plasmashell loads (with plasma-workspace
# alone it starts no panel: "starting invalid corona"); qt6-wayland is Corvel's
# own platform plugin on sway (the package recommends it); python3-xlib reads the
# popup window's input region.
desktop_packages=(
    gjs plasma-desktop qt6-wayland python3-xlib
)
# What scripts/check adds: the formatter the checked-in .clang-format is read by
# (Debian 12's clang-format, version 14).
check_packages=(
    clang-format
)
# libFuzzer and its sanitizer runtimes, for tests/fuzz/run only (clang 14
# cannot compile the code base against libstdc++ 12).
fuzz_packages=(
    clang-16 libclang-rt-16-dev
)
