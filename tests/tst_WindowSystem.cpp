/*
 * Checks when the program should prefer XWayland to native Wayland, from five strings describing
 * the session. Each row supplies those strings and the expected answer, and the test function
 * passes them to WindowSystem::prefersXWayland in one braced value. The session is given as plain
 * data, so the results don't depend on the desktop the test runs on.
 */
#include "Desktop/WindowSystem.h"

#include <QtTest>

class tst_WindowSystem : public QObject {
    Q_OBJECT
private slots:
    void runsThroughXWaylandOnGnomeAndPlasmaWaylandOnly_data()
    {
        // Each row streams its values in the order the columns are added here, so a new column
        // needs a value at the same position in every row. Five columns are strings, and swapping
        // two of them would still compile.
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("xwayland");

        QTest::newRow("GNOME Wayland") << "wayland"
                                       << "GNOME"
                                       << "wayland-0"
                                       << ":0"
                                       << "" << true;
        // The desktop can be a colon-separated list. Here GNOME is its second entry, so comparing
        // the whole string with "GNOME" would miss it.
        QTest::newRow("Ubuntu's GNOME") << "wayland"
                                        << "ubuntu:GNOME"
                                        << "wayland-0"
                                        << ":0"
                                        << "" << true;
        QTest::newRow("Plasma Wayland") << "wayland"
                                        << "KDE"
                                        << "wayland-0"
                                        << ":1"
                                        << "" << true;
        // With an empty session type, the Wayland display alone has to mark the session as
        // Wayland. It is a full socket path here, so a check for names starting with "wayland-"
        // would fail this row.
        QTest::newRow("no session type, a Wayland display") << ""
                                                            << "KDE"
                                                            << "/run/user/1000/wayland-0"
                                                            << ":1"
                                                            << "" << true;
        // The user's own choice of platform stands.
        QTest::newRow("QT_QPA_PLATFORM=wayland") << "wayland"
                                                 << "GNOME"
                                                 << "wayland-0"
                                                 << ":0"
                                                 << "wayland" << false;
        // Without Xwayland there is nothing to run through.
        QTest::newRow("GNOME without Xwayland") << "wayland"
                                                << "GNOME"
                                                << "wayland-0"
                                                << ""
                                                << "" << false;
        // sway is asked through its IPC instead; other compositors place
        // X11 clients no better.
        QTest::newRow("sway") << "wayland"
                              << "sway"
                              << "wayland-1"
                              << ":0"
                              << "" << false;
        // Session type, Wayland display and X display are all set, as in the GNOME row that
        // expects true, so the desktop name has to make the difference.
        QTest::newRow("Hyprland") << "wayland"
                                  << "Hyprland"
                                  << "wayland-1"
                                  << ":0"
                                  << "" << false;
        // The desktop name alone must not be enough: the session is already X11 and has no Wayland
        // display.
        QTest::newRow("GNOME on X11") << "x11"
                                      << "GNOME"
                                      << ""
                                      << ":0"
                                      << "" << false;
        QTest::newRow("Plasma on X11") << "x11"
                                       << "KDE"
                                       << ""
                                       << ":0"
                                       << "" << false;
    }

    void runsThroughXWaylandOnGnomeAndPlasmaWaylandOnly()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, desktop);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, platform);
        QFETCH(bool, xwayland);
        // The braces fill the argument by position, so their order has to follow what
        // prefersXWayland expects, whatever the columns are called.
        QCOMPARE(WindowSystem::prefersXWayland(
                     {sessionType, desktop, waylandDisplay, display, platform}),
                 xwayland);
    }
};

// Starts a QCoreApplication rather than a GUI application, so the test needs no display server,
// even for rows that name one.
QTEST_GUILESS_MAIN(tst_WindowSystem)
#include "tst_WindowSystem.moc"
