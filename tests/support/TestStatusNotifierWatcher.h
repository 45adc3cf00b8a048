#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

// A small org.kde.StatusNotifierWatcher, what a desktop panel runs, on a bus
// connection of its own so that it talks to the item under test as a real
// panel would. stop() and start() again play a panel restart.
class TestStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit TestStatusNotifierWatcher(QObject *parent = nullptr);
    ~TestStatusNotifierWatcher() override;

    // Connects to the session bus and takes the watcher's name.
    bool start();
    void stop();
    bool isRunning() const { return !m_connectionName.isEmpty(); }

    // The connection a panel would use to read the items' properties.
    QDBusConnection connection() const;
    // Bus names of the registered items, in order of registration.
    QStringList registeredItems() const { return m_items; }

    // The bus name under which this process publishes its item, as a panel
    // finds it among the session bus's names; empty while there is none.
    static QString itemOfThisProcess();

    void registerItem(const QString &service);
    // Forgets an item and says so, as a host does whose set-up of it failed.
    void dropItem(const QString &service);

signals:
    void itemRegistered(const QString &service);

private:
    QString m_connectionName;
    QStringList m_items;
};

class TestStatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit TestStatusNotifierWatcherAdaptor(TestStatusNotifierWatcher *watcher);

    QStringList registeredItems() const { return m_watcher->registeredItems(); }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service);
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    TestStatusNotifierWatcher *m_watcher;
};
