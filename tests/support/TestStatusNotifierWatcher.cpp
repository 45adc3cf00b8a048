/*
 * Plays the desktop panel's side of the tray protocol. Calls from the bus reach the adaptor, which
 * passes them to the watcher; the watcher keeps the item list and tells the test through its own
 * signal. Starting and stopping open and close one named connection, and that name also records
 * whether the watcher is running.
 */
#include "TestStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QRegularExpression>

namespace {

int nextConnectionNumber = 1;
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TestStatusNotifierWatcher::TestStatusNotifierWatcher(QObject *parent) : QObject(parent)
{
    // The parent owns the adaptor. It must exist before start(), which exports adaptors only, and
    // dropItem() looks it up among the children.
    new TestStatusNotifierWatcherAdaptor(this);
}

TestStatusNotifierWatcher::~TestStatusNotifierWatcher()
{
    stop();
}

bool TestStatusNotifierWatcher::start()
{
    if (isRunning())
        return true;
    // A fresh name per start, because connectToBus() returns the existing connection when a name
    // is reused.
    const QString name = QStringLiteral("test-watcher-%1").arg(nextConnectionNumber++);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    // The object goes up before the service name, so a client that reacts to the name finds the
    // object already there.
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerService(watcherService)) {
        QDBusConnection::disconnectFromBus(name);
        return false;
    }
    m_connectionName = name;
    m_items.clear();
    return true;
}

void TestStatusNotifierWatcher::stop()
{
    if (!isRunning())
        return;
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connectionName.clear();
    m_items.clear();
}

QDBusConnection TestStatusNotifierWatcher::connection() const
{
    return QDBusConnection(m_connectionName);
}

QString TestStatusNotifierWatcher::itemOfThisProcess()
{
    // The closing hyphen keeps process 12 from matching the items of process 123.
    const QString prefix =
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid());
    QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames();
    names = names.filter(QRegularExpression(u'^' + QRegularExpression::escape(prefix)));
    // Several matches give an empty result too, not an arbitrary one.
    return names.size() == 1 ? names.first() : QString();
}

void TestStatusNotifierWatcher::registerItem(const QString &service)
{
    // An item may pass an object path instead of a bus name; then the caller's
    // name is the service.
    const QString item = service.startsWith(u'/') ? message().service() + service : service;
    // A repeated registration is listed once but signalled again.
    if (!m_items.contains(item))
        m_items.append(item);
    emit itemRegistered(item);
}

void TestStatusNotifierWatcher::dropItem(const QString &service)
{
    m_items.removeAll(service);
    emit findChild<TestStatusNotifierWatcherAdaptor *>()->StatusNotifierItemUnregistered(service);
}

TestStatusNotifierWatcherAdaptor::TestStatusNotifierWatcherAdaptor(
    TestStatusNotifierWatcher *watcher)
    : QDBusAbstractAdaptor(watcher), m_watcher(watcher)
{
}

void TestStatusNotifierWatcherAdaptor::RegisterStatusNotifierItem(const QString &service)
{
    m_watcher->registerItem(service);
    emit StatusNotifierItemRegistered(service);
}
