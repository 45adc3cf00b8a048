#pragma once

#include <QObject>
#include <QString>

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
    // The server's id for it while shown, else 0.
    uint id() const { return m_id; }

    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

signals:
    void activated();

private slots:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id, uint reason);

private:
    uint m_id = 0;
    bool m_connected = false;
    // A Notify call is on its way; close() before its answer closes it then.
    bool m_pending = false;
    bool m_closeWhenShown = false;
};
