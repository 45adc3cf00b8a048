// The desktop's light or dark preference: read from a settings portal on a
// private session bus and followed when it changes; without a portal, only a
// dark platform palette says anything.
#include "Desktop/DesktopColorScheme.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSettingsPortal.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Scheme = DesktopColorScheme::Scheme;
Q_DECLARE_METATYPE(std::optional<DesktopColorScheme::Scheme>)

namespace {

QPalette darkPalette()
{
    QPalette dark = QGuiApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    return dark;
}

} // namespace

class tst_DesktopColorScheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
    }

    void cleanup() { QApplication::setPalette(QPalette()); }

    void valuesOfThePortalAndThePalette()
    {
        QCOMPARE(DesktopColorScheme::fromPortalValue(0), std::nullopt);
        QCOMPARE(DesktopColorScheme::fromPortalValue(1), std::optional(Scheme::dark));
        QCOMPARE(DesktopColorScheme::fromPortalValue(2), std::optional(Scheme::light));
        QCOMPARE(DesktopColorScheme::fromPortalValue(7), std::nullopt);

        QCOMPARE(DesktopColorScheme::fromPalette(darkPalette()), std::optional(Scheme::dark));
        // Qt's own light palette, which a desktop of any colour may leave us with.
        QCOMPARE(DesktopColorScheme::fromPalette(QPalette(QColor(0xef, 0xef, 0xef))), std::nullopt);
    }

    void thePortalsValueDecidesAndIsFollowed()
    {
        TestSettingsPortal portal(1);
        QVERIFY(portal.start());
        DesktopColorScheme desktop;
        QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
        QCOMPARE(desktop.preference(), std::nullopt); // asked, not yet answered
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));

        portal.setColorScheme(2);
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::light));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().value<std::optional<Scheme>>(),
                 std::optional(Scheme::light));

        // "No preference" gives the say back to the palette, which says
        // nothing while it is light, and dark once it is dark.
        portal.setColorScheme(0);
        QTRY_COMPARE(desktop.preference(), std::nullopt);
        QApplication::setPalette(darkPalette());
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));
        // A portal's stated preference outranks the palette.
        portal.setColorScheme(2);
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::light));
    }

    void withoutAPortalADarkPaletteDecides()
    {
        DesktopColorScheme desktop;
        QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
        // The portal's absence is an answer too: the read of its setting is
        // done with once its watcher has gone.
        QTRY_VERIFY(!desktop.findChild<QDBusPendingCallWatcher *>());
        QCOMPARE(desktop.preference(), std::nullopt);
        QApplication::setPalette(darkPalette());
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));
        QCOMPARE(changed.count(), 1);
    }

    void valuesOfTheDesktopsOwnSettings_data()
    {
        QTest::addColumn<QByteArray>("kdeglobals");
        QTest::addColumn<std::optional<Scheme>>("scheme");
        QTest::newRow("Breeze Dark by name")
            << QByteArray("[General]\nColorScheme=BreezeDark\n") << std::optional(Scheme::dark);
        QTest::newRow("Breeze by name")
            << QByteArray("[General]\nColorScheme=BreezeClassic\n") << std::optional(Scheme::light);
        // A scheme of another name: its colours tell.
        QTest::newRow("dark colours")
            << QByteArray("[General]\nColorScheme=Midnight\n\n[Colors:Window]\n"
                          "BackgroundNormal=42,46,50\nForegroundNormal=252,252,252\n")
            << std::optional(Scheme::dark);
        QTest::newRow("light colours, a dark-sounding name")
            << QByteArray("[General]\nColorScheme=DarkRoomLight\n[Colors:Window]\n"
                          "BackgroundNormal=239,240,241\nForegroundNormal=35,38,41\n")
            << std::optional(Scheme::light);
        QTest::newRow("nothing said")
            << QByteArray("[KDE]\nSingleClick=false\n") << std::optional<Scheme>();
    }

    void valuesOfTheDesktopsOwnSettings()
    {
        QFETCH(QByteArray, kdeglobals);
        QFETCH(std::optional<Scheme>, scheme);
        QCOMPARE(DesktopColorScheme::fromKdeGlobals(kdeglobals), scheme);
        QCOMPARE(DesktopColorScheme::fromGnomeValue("'prefer-dark'\n"),
                 std::optional(Scheme::dark));
        QCOMPARE(DesktopColorScheme::fromGnomeValue(" 'prefer-light'"),
                 std::optional(Scheme::light));
        QCOMPARE(DesktopColorScheme::fromGnomeValue("'default'"), std::nullopt);
    }

    // No portal answers: GNOME's setting, read with gsettings, decides, and
    // its changes are followed.
    void withoutAPortalGnomesSettingDecidesAndIsFollowed()
    {
        QTemporaryDir bin;
        const QString flag = bin.filePath(QStringLiteral("light"));
        QFile gsettings(bin.filePath(QStringLiteral("gsettings")));
        QVERIFY(gsettings.open(QIODevice::WriteOnly));
        // get: dark; monitor: turns light once the flag file appears.
        gsettings.write(
            QStringLiteral(
                "#!/bin/sh\n"
                "case \"$1 $2 $3\" in\n"
                "'get org.gnome.desktop.interface color-scheme') echo \"'prefer-dark'\" ;;\n"
                "'monitor org.gnome.desktop.interface color-scheme')\n"
                "  while [ ! -e '%1' ]; do sleep 0.05; done\n"
                "  echo \"color-scheme: 'prefer-light'\"; sleep 60 ;;\n"
                "esac\n")
                .arg(flag)
                .toUtf8());
        gsettings.close();
        gsettings.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qunsetenv("XDG_CURRENT_DESKTOP");
        });

        DesktopColorScheme desktop;
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));
        QFile(flag).open(QIODevice::WriteOnly);
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::light));
    }

    // KDE: the scheme in kdeglobals, followed when KDE saves the file anew.
    void withoutAPortalKdesSettingDecidesAndIsFollowed()
    {
        QTemporaryDir config;
        const QByteArray home = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        auto restore = qScopeGuard([&] {
            qputenv("XDG_CONFIG_HOME", home);
            qunsetenv("XDG_CURRENT_DESKTOP");
        });
        const auto save = [&](const QByteArray &contents) {
            // As KDE saves it: a new file moved over the old one.
            QFile file(config.filePath(QStringLiteral("kdeglobals.new")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
            file.close();
            QFile::remove(config.filePath(QStringLiteral("kdeglobals")));
            QVERIFY(file.rename(config.filePath(QStringLiteral("kdeglobals"))));
        };
        save("[General]\nColorScheme=BreezeDark\n");

        DesktopColorScheme desktop;
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));
        save("[General]\nColorScheme=BreezeLight\n");
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::light));
        save("[General]\nColorScheme=BreezeDark\n");
        QTRY_COMPARE(desktop.preference(), std::optional(Scheme::dark));
    }
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_DesktopColorScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopColorScheme.moc"
