// One desktop notification, received by a notification server on a private
// session bus: what is asked for before the server has answered still
// replaces or closes the notification instead of leaving a second one.
#include "support/PrivateSessionBus.h"
#include "support/TestNotificationServer.h"

#include "Desktop/DesktopNotification.h"

#include <QCoreApplication>
#include <QTest>

class tst_DesktopNotification : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsBeforeTheAnswerReplaceTheFirst();
    void aCloseBeforeTheAnswerClosesIt();
};

void tst_DesktopNotification::initTestCase()
{
    if (!PrivateSessionBus::isActive())
        QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
}

void tst_DesktopNotification::showsBeforeTheAnswerReplaceTheFirst()
{
    TestNotificationServer server;
    QVERIFY(server.start());
    DesktopNotification notification;
    notification.show("first", "", "Open");
    notification.show("second", "", "Open");
    notification.show("third", "", "Open");
    QTRY_COMPARE(server.shown().size(), 2);
    QCOMPARE(server.shown().at(1).id, server.shown().at(0).id);
    QCOMPARE(server.shown().at(1).summary, QString("third"));
    QTest::qWait(100);
    QCOMPARE(server.shown().size(), 2);

    // Once answered, a show replaces it at once.
    notification.show("fourth", "", "Open");
    QTRY_COMPARE(server.shown().size(), 3);
    QCOMPARE(server.shown().at(2).id, server.shown().at(0).id);
}

void tst_DesktopNotification::aCloseBeforeTheAnswerClosesIt()
{
    TestNotificationServer server;
    QVERIFY(server.start());
    DesktopNotification notification;
    notification.show("first", "", "Open");
    notification.show("second", "", "Open");
    notification.close();
    QTRY_COMPARE(server.closed().size(), 1);
    QCOMPARE(server.shown().size(), 1);
    QCOMPARE(server.closed().at(0), server.shown().at(0).id);
}

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QCoreApplication app(argc, argv);
    tst_DesktopNotification test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DesktopNotification.moc"
