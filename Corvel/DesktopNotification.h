#pragma once

#include <QDBusAbstractInterface>
#include <QObject>
#include <QString>

class NotificationServer;

// One desktop notification over org.freedesktop.Notifications. Where no
// notification server runs nothing shows, and nothing else happens.
class DesktopNotification : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotification(QObject *parent = nullptr);

    // Shows the notification, replacing the one this object showed before. A
    // click on it (its default action, labelled actionLabel) emits activated().
    void show(const QString &summary, const QString &body, const QString &actionLabel);
    // Withdraws it, if it is still shown.
    void close();

signals:
    void activated();

private:
    NotificationServer *m_server;
    uint m_id = 0;
    // A Notify call is on its way; close() before its answer closes it then.
    bool m_pending = false;
    bool m_closeWhenShown = false;
};

// The notification server's interface, so that its signals can be connected
// like any other Qt signal.
class NotificationServer : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit NotificationServer(QObject *parent = nullptr);

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};
