// The desktop's light or dark preference: read from a settings portal on a
// private session bus and followed when it changes; without a portal, the
// platform palette decides.
#include "Corvel/DesktopColorScheme.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSettingsPortal.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(Theme::Scheme)

class tst_DesktopColorScheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
    }

    void thePortalsValueDecidesAndIsFollowed()
    {
        TestSettingsPortal portal(1);
        QVERIFY(portal.start());
        DesktopColorScheme desktop;
        QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
        // Qt's own palette is light here; the portal prefers dark.
        QTRY_COMPARE(desktop.scheme(), Theme::Scheme::dark);

        portal.setColorScheme(2);
        QTRY_COMPARE(desktop.scheme(), Theme::Scheme::light);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().value<Theme::Scheme>(), Theme::Scheme::light);

        // "No preference" gives the decision back to the palette.
        portal.setColorScheme(1);
        QTRY_COMPARE(desktop.scheme(), Theme::Scheme::dark);
        portal.setColorScheme(0);
        QTRY_COMPARE(desktop.scheme(), DesktopColorScheme::fromPalette(QGuiApplication::palette()));
    }

    void withoutAPortalThePaletteDecides()
    {
        DesktopColorScheme desktop;
        QCOMPARE(desktop.scheme(), Theme::Scheme::light);
        QSignalSpy changed(&desktop, &DesktopColorScheme::changed);
        QPalette dark = QGuiApplication::palette();
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        QTRY_COMPARE(desktop.scheme(), Theme::Scheme::dark);
        QCOMPARE(changed.count(), 1);
        QApplication::setPalette(QPalette());
    }

    void portalValues()
    {
        QCOMPARE(DesktopColorScheme::fromPortalValue(0), std::nullopt);
        QCOMPARE(DesktopColorScheme::fromPortalValue(1), std::optional(Theme::Scheme::dark));
        QCOMPARE(DesktopColorScheme::fromPortalValue(2), std::optional(Theme::Scheme::light));
        QCOMPARE(DesktopColorScheme::fromPortalValue(7), std::nullopt);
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
