/*
 * Checks, one table row at a time, how a tray host is recognised from a process name and what
 * follows from its kind. Qt Test fills the table from the function with the _data suffix, then
 * runs the function of the same name once per row.
 */
#include "Desktop/TrayHost.h"

#include <QtTest>

// Lets a data column carry the enum, which addColumn and QFETCH handle through Qt's meta-type
// system.
Q_DECLARE_METATYPE(TrayHost::Kind)

class tst_TrayHost : public QObject {
    Q_OBJECT
private slots:
    // The names the watcher's owner has in each panel the desktop kit runs.
    void knowsTheHostsByTheirProcessName_data()
    {
        QTest::addColumn<QString>("processName");
        QTest::addColumn<TrayHost::Kind>("kind");
        QTest::addColumn<bool>("takesLeftClickForMenu");
        QTest::addColumn<bool>("recolours");

        using enum TrayHost::Kind;
        QTest::newRow("GNOME Shell") << "gnome-shell" << gnomeShell << true << true;
        QTest::newRow("XFCE's tray plugin process") << "panel-2-systray" << xfce << false << true;
        QTest::newRow("XFCE's panel itself") << "xfce4-panel" << xfce << false << true;
        QTest::newRow("Plasma's watcher") << "kded5" << plasma << false << true;
        QTest::newRow("Plasma 6's watcher") << "kded6" << plasma << false << true;
        QTest::newRow("LXQt") << "lxqt-panel" << lxqt << false << false;
        QTest::newRow("waybar") << "waybar" << waybar << false << false;
        // The "panel-" prefix and a number aren't enough for xfce: "panel-2-systray" matches, this
        // name must not.
        QTest::newRow("another XFCE plugin") << "panel-3-clock" << unknown << false << false;
        QTest::newRow("unknown") << "my-bar" << unknown << false << false;
        QTest::newRow("nothing known") << "" << unknown << false << false;
    }

    void knowsTheHostsByTheirProcessName()
    {
        QFETCH(QString, processName);
        QFETCH(TrayHost::Kind, kind);
        QFETCH(bool, takesLeftClickForMenu);
        QFETCH(bool, recolours);
        // A failed QCOMPARE leaves the function, so the two traits are compared only once the kind
        // matches.
        QCOMPARE(TrayHost::fromProcessName(processName), kind);
        QCOMPARE(TrayHost::takesPrimaryClickForMenu(kind), takesLeftClickForMenu);
        QCOMPARE(TrayHost::recoloursSymbolicIcons(kind), recolours);
    }
};

QTEST_GUILESS_MAIN(tst_TrayHost)
#include "tst_TrayHost.moc"
