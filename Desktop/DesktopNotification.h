#pragma once

#include <QDBusAbstractInterface>
#include <QObject>
#include <QString>

#include <optional>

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
    struct Content {
        QString summary;
        QString body;
        QString actionLabel;
    };
    void send(const Content &content);

    NotificationServer *m_server;
    uint m_id = 0;
    // A Notify call is on its way. What is asked for before its answer
    // waits for it: the newest content is then sent in its place, or a
    // close() closes it.
    bool m_pending = false;
    bool m_closeWhenShown = false;
    std::optional<Content> m_next;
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
