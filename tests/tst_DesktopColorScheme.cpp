// The desktop's light or dark preference: read from a settings portal on a
// private session bus and followed when it changes; without a portal, only a
// dark platform palette says anything.
#include "Desktop/DesktopColorScheme.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSettingsPortal.h"

#include <QApplication>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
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
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_DesktopColorScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopColorScheme.moc"
