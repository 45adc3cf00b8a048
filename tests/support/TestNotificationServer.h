/*
 * Splits a notification server in two: one object keeps the records a test inspects, the other is
 * the D-Bus face that fills them. A test calls start(), lets the code under test send its
 * notifications, and then reads shown() and closed().
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification server (org.freedesktop.Notifications) on a bus
// connection of its own, which records what it is asked to show.
class TestNotificationServer : public QObject {
    Q_OBJECT
public:
    struct Notification {
        uint id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit TestNotificationServer(QObject *parent = nullptr);
    ~TestNotificationServer() override;

    // False when there is no session bus, or when the object or the service name cannot be
    // registered, for instance because another server owns the name.
    bool start();

    // One entry for each request, oldest first, replacements included.
    QList<Notification> shown() const { return m_shown; }
    QList<uint> closed() const { return m_closed; }
    // A click on the notification: its default action.
    void click(uint id);

    // Called by the adaptor; the returned id goes back to the client, which uses it to replace or
    // close the notification.
    uint notify(const Notification &notification, uint replacesId);
    void close(uint id) { m_closed.append(id); }

private:
    QString m_connectionName;
    QList<Notification> m_shown;
    QList<uint> m_closed;
    // Starts at 1 because a replacesId of 0 means that nothing is replaced.
    uint m_nextId = 1;
};

// QtDBus exports the slots and signals under the interface named below. Their names and parameter
// types form the D-Bus signature, so changing them breaks the calls of clients.
class TestNotificationServerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit TestNotificationServerAdaptor(TestNotificationServer *server);

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    // Not owned: the server is the adaptor's parent and deletes it.
    TestNotificationServer *m_server;
};
