/*
 * Checks the window that stands in when the desktop has no tray: the advice it gives for each
 * desktop and the button that asks for the popup. The advice comes from a static function taking
 * the desktop string and a Wayland flag, so the table can cover many desktops without running on
 * them. The window itself is tested apart from that, with a made-up advice text.
 */
#include "Corvel/NoTrayHostWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_NoTrayHostWindow : public QObject {
    Q_OBJECT
private slots:
    // What XDG_CURRENT_DESKTOP says decides; the first known name wins.
    void namesWhatGivesEachDesktopATray_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("mentions");

        QTest::newRow("GNOME") << "GNOME" << true << "gnome-shell-extension-appindicator";
        // The variable holds a colon-separated list, so comparing the whole string with "GNOME"
        // would miss this desktop.
        QTest::newRow("Ubuntu's GNOME") << "ubuntu:GNOME" << false << "AppIndicator extension";
        QTest::newRow("Plasma") << "KDE" << true << "System Tray";
        QTest::newRow("XFCE") << "XFCE" << false << "Status Tray";
        QTest::newRow("LXQt") << "LXQt" << false << "Status Notifier";
        QTest::newRow("MATE") << "MATE" << false << "Notification Area";
        QTest::newRow("Cinnamon") << "X-Cinnamon" << false << "XApp Status";
        QTest::newRow("sway") << "sway" << true << "waybar";
        QTest::newRow("Hyprland") << "Hyprland" << true << "waybar";
        QTest::newRow("i3") << "i3" << false << "tray_output";
        QTest::newRow("Budgie on GNOME's libraries: unknown, then GNOME")
            << "Budgie:GNOME" << false << "AppIndicator extension";
        QTest::newRow("unknown, X11") << "" << false << "trayer";
        QTest::newRow("unknown, Wayland") << "river-ish" << true << "StatusNotifierItems";
    }

    void namesWhatGivesEachDesktopATray()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, wayland);
        QFETCH(QString, mentions);
        const QString advice = NoTrayHostWindow::advice(desktop, wayland);
        // Looks for a telling fragment only, so the wording around it can change freely. On
        // failure the full advice is printed.
        QVERIFY2(advice.contains(mentions), qPrintable(advice));
    }

    void showsTheAdviceAndOffersThePopup()
    {
        NoTrayHostWindow window(QStringLiteral("Install a tray."));
        // The spy has to be connected before the click, as it records only signals sent after its
        // creation.
        QSignalSpy open(&window, &NoTrayHostWindow::openPopupRequested);
        QCOMPARE(window.findChild<QLabel *>("advice")->text(), QStringLiteral("Install a tray."));
        auto *button = window.findChild<QPushButton *>("openPopup");
        QVERIFY(button->isDefault());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(open.count(), 1);
    }
};

// Widgets need a QApplication, which this macro creates; the guiless variant would not be enough.
QTEST_MAIN(tst_NoTrayHostWindow)
#include "tst_NoTrayHostWindow.moc"
