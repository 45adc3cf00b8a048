/*
 * Shows one notification through the session bus and keeps track of it by the id the server
 * answers with. show() sends an asynchronous Notify, whose answer fills m_id; the server's signals
 * are then matched against that id, and close() uses it up. While the answer is outstanding there
 * may be no id to close, so m_pending and m_closeWhenShown carry a close() over to the moment it
 * arrives. An m_id of 0 means that nothing is known to be shown.
 */
#include "Corvel/DesktopNotification.h"

#include "Corvel/StatusItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

DesktopNotification::DesktopNotification(QObject *parent) : QObject(parent) {}

void DesktopNotification::show(const QString &summary, const QString &body,
                               const QString &actionLabel)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Connected at the first show() and not again, as a repeated connection would deliver one
    // click several times.
    if (!std::exchange(m_connected, true)) {
        // QtDBus connects bus signals to slots by their signature only.
        bus.connect(service(), path(), service(), QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(service(), path(), service(), QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint, uint)));
    }
    // The notification specification wants urgency as a byte, hence uchar: a plain int would
    // travel as another D-Bus type.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service(), path(), service(), QStringLiteral("Notify"));
    // The order and types are Notify's signature. m_id is the notification to replace, 0 asking
    // for a new one; actions are a flat list of key and label pairs; -1 leaves the expiry to the
    // server.
    notify << QGuiApplication::applicationDisplayName() << m_id
           << QGuiApplication::desktopFileName() << summary << body
           << QStringList{QStringLiteral("default"), actionLabel} << hints << -1;
    m_pending = true;
    // A new show() overrides a close() that was still waiting for the previous answer.
    m_closeWhenShown = false;
    auto *pending = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                m_pending = false;
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    qCDebug(lcTray).noquote()
                        << "no desktop notification:" << reply.error().message();
                    return;
                }
                m_id = reply.value();
                // m_id has to be set before this, because close() returns early on 0.
                if (std::exchange(m_closeWhenShown, false))
                    close();
            });
}

void DesktopNotification::close()
{
    // No return here: when a replacement is pending over notification 7, 7 is closed now and the
    // id in the answer is closed when it comes.
    if (m_pending)
        m_closeWhenShown = true;
    if (m_id == 0)
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(service(), path(), service(),
                                                          QStringLiteral("CloseNotification"));
    // Clearing the id as it is sent makes a second close() do nothing and keeps later signals for
    // it from matching.
    message << std::exchange(m_id, 0u);
    QDBusConnection::sessionBus().asyncCall(message);
}

void DesktopNotification::actionInvoked(uint id, const QString &action)
{
    // The server may signal about other programs' notifications too, so the id decides; the test
    // for 0 keeps an empty m_id from matching.
    if (id != 0 && id == m_id && action == u"default")
        emit activated();
}

void DesktopNotification::notificationClosed(uint id, uint)
{
    // Forgetting the id makes the next show() ask for a new notification instead of replacing a
    // closed one.
    if (id != 0 && id == m_id)
        m_id = 0;
}
