// The two system-bus signals after which the credentials are checked again,
// sent by stand-ins for logind and NetworkManager on a private bus.
#include "support/PrivateSessionBus.h"

#include "Desktop/SessionEvents.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

class tst_SessionEvents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
    }

    void resumeAndTheNetworkComingBack()
    {
        // Each service on a connection of its own, owning its well-known name.
        const auto service = [](const QString &name) {
            QDBusConnection connection =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            if (!connection.registerService(name))
                qFatal("cannot own %s", qPrintable(name));
            return connection;
        };
        QDBusConnection logind = service(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection networkManager = service(QStringLiteral("org.freedesktop.NetworkManager"));

        SessionEvents events(QDBusConnection::sessionBus());
        QSignalSpy resumed(&events, &SessionEvents::resumed);
        QSignalSpy connected(&events, &SessionEvents::networkConnected);
        // Let the match rules reach the bus before anything is sent.
        QTest::qWait(200);

        const auto sleep = [&](bool start) {
            QDBusMessage signal =
                QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                           QStringLiteral("PrepareForSleep"));
            signal << start;
            logind.send(signal);
        };
        const auto state = [&](uint value) {
            QDBusMessage signal = QDBusMessage::createSignal(
                QStringLiteral("/org/freedesktop/NetworkManager"),
                QStringLiteral("org.freedesktop.NetworkManager"), QStringLiteral("StateChanged"));
            signal << value;
            networkManager.send(signal);
        };
        sleep(true); // going to sleep: nothing yet
        state(20);   // disconnected
        state(60);   // connected to the site only
        sleep(false);
        QTRY_COMPARE(resumed.size(), 1);
        state(SessionEvents::connectedGlobally);
        QTRY_COMPARE(connected.size(), 1);
        QTest::qWait(100);
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(connected.size(), 1);
    }
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SessionEvents test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionEvents.moc"
