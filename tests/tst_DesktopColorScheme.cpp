#include "Corvel/DesktopColorScheme.h"
#include "support/PrivateSessionBus.h"
#include "support/TestDesktopPortal.h"

#include <QGuiApplication>
#include <QDBusMessage>
#include <QDBusConnection>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(DesktopColorScheme::Scheme)

class Catcher : public QObject { Q_OBJECT public: int n = 0; int m = 0; public slots: void any(const QDBusMessage &) { ++n; } void typed(const QString &, const QString &, const QDBusVariant &) { ++m; } };
class tst_DesktopColorScheme : public QObject {
    Q_OBJECT
private slots:
    void readsThePortalsValuesAndAPalette()
    {
        using Scheme = DesktopColorScheme::Scheme;
        QCOMPARE(DesktopColorScheme::fromPortalValue(0), Scheme::unknown);
        QCOMPARE(DesktopColorScheme::fromPortalValue(1), Scheme::dark);
        QCOMPARE(DesktopColorScheme::fromPortalValue(2), Scheme::light);
        QCOMPARE(DesktopColorScheme::fromPortalValue(7), Scheme::unknown);

        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        QCOMPARE(DesktopColorScheme::fromPalette(dark), Scheme::dark);
        // A light palette may be Qt's own default: it tells nothing.
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        QCOMPARE(DesktopColorScheme::fromPalette(light), Scheme::unknown);
    }

    void withoutAPortalThePaletteDecides()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        DesktopColorScheme scheme;
        scheme.start();
        QTest::qWait(200); // the portal's absence is an answer too
        QCOMPARE(scheme.scheme(), DesktopColorScheme::fromPalette(QGuiApplication::palette()));
    }

    void followsThePortal()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        QDBusConnection::sessionBus(); QTest::qWait(50); // EXPERIMENT
        TestDesktopPortal portal(1);
        QVERIFY(portal.start());
        DesktopColorScheme scheme;
        QSignalSpy changed(&scheme, &DesktopColorScheme::schemeChanged);
        scheme.start();
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::dark);
        Catcher c; QDBusConnection::sessionBus().connect("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged", &c, SLOT(any(QDBusMessage)));
        QDBusConnection::sessionBus().connect("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged", &c, SLOT(typed(QString,QString,QDBusVariant)));
        QDBusConnection::sessionBus().connect("", "", "org.freedesktop.portal.Settings", "SettingChanged", &c, SLOT(any(QDBusMessage)));
        QTest::qWait(500);
        portal.setColorScheme(2);
        QTest::qWait(500); qDebug() << "DBG catcher" << c.n << c.m;
        QTRY_COMPARE(scheme.scheme(), DesktopColorScheme::Scheme::light);
        QCOMPARE(changed.count(), 2);
    }
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QGuiApplication app(argc, argv);
    tst_DesktopColorScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopColorScheme.moc"
