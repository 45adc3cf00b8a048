/*
 * Plays the desktop's notification service for a test. Calls from the bus arrive at the adaptor,
 * which passes them to the server object to be recorded; click() goes the other way and makes the
 * adaptor send a signal to clients. start() must succeed first, as it puts the object on the bus.
 */
#include "TestNotificationServer.h"

namespace {

// Gives each start() a connection name of its own, since connectToBus would hand back an existing
// connection for a name in use.
int nextConnectionNumber = 1;

} // namespace

TestNotificationServer::TestNotificationServer(QObject *parent) : QObject(parent)
{
    new TestNotificationServerAdaptor(this);
}

TestNotificationServer::~TestNotificationServer()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool TestNotificationServer::start()
{
    const QString name = QStringLiteral("test-notifications-%1").arg(nextConnectionNumber++);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // The object is in place before the service name is taken, so no client finds the name without
    // the object. A failure at any step drops the connection and leaves m_connectionName empty.
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    m_connectionName = name;
    return true;
}

uint TestNotificationServer::notify(const Notification &notification, uint replacesId)
{
    Notification shown = notification;
    // The first new notification gets 1 and the next 2; a request with replacesId 1 keeps 1 and
    // uses up no number. A replacement is appended too, so an id can occur more than once in
    // m_shown.
    shown.id = replacesId != 0 ? replacesId : m_nextId++;
    m_shown.append(shown);
    return shown.id;
}

void TestNotificationServer::click(uint id)
{
    // The constructor made the adaptor a child of this object, so it is found here. QtDBus relays
    // signals emitted by an adaptor to the bus.
    auto *adaptor = findChild<TestNotificationServerAdaptor *>();
    emit adaptor->ActionInvoked(id, QStringLiteral("default"));
}

TestNotificationServerAdaptor::TestNotificationServerAdaptor(TestNotificationServer *server)
    : QDBusAbstractAdaptor(server), m_server(server)
{
}

uint TestNotificationServerAdaptor::Notify(const QString &appName, uint replacesId, const QString &,
                                           const QString &summary, const QString &body,
                                           const QStringList &actions, const QVariantMap &hints,
                                           int)
{
    // The id of 0 is only a placeholder, which notify() overwrites; the icon and the timeout are
    // not recorded.
    return m_server->notify({.id = 0,
                             .appName = appName,
                             .summary = summary,
                             .body = body,
                             .actions = actions,
                             .hints = hints},
                            replacesId);
}

void TestNotificationServerAdaptor::CloseNotification(uint id)
{
    // Recorded before the signal, so closed() already holds the id when a client reacts.
    m_server->close(id);
    emit NotificationClosed(id, 3);
}
