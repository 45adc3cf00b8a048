/*
 * Keeps at most one notification on the server by passing the last known id to each Notify call.
 * The id arrives only with the asynchronous reply, so at most one Notify is under way at a time:
 * show() and close() calls made meanwhile leave their wish in m_next or m_closeWhenShown, and the
 * reply handler carries it out. The server's signals are matched against m_id, where 0 means that
 * nothing is known to be shown.
 */
#include "Desktop/DesktopNotification.h"

#include "Models/InertText.h"
#include "Models/Logging.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

NotificationServer::NotificationServer(QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.Notifications"),
                             QStringLiteral("/org/freedesktop/Notifications"),
                             "org.freedesktop.Notifications", QDBusConnection::sessionBus(), parent)
{
}

DesktopNotification::DesktopNotification(QObject *parent)
    : QObject(parent), m_server(new NotificationServer(this))
{
    connect(m_server, &NotificationServer::ActionInvoked, this,
            [this](uint id, const QString &action) {
                // The id tells our notification from others the signal may report, and 0 matches
                // none.
                if (id != 0 && id == m_id && action == u"default")
                    emit activated();
            });
    connect(m_server, &NotificationServer::NotificationClosed, this, [this](uint id, uint) {
        // With the id forgotten, the next show() opens a new notification and close() has nothing
        // to send.
        if (id != 0 && id == m_id)
            m_id = 0;
    });
}

void DesktopNotification::show(const QString &rawSummary, const QString &rawBody,
                               const QString &actionLabel)
{
    // The texts name configurations, projects and accounts as read.
    const QString summary = InertText::oneLine(rawSummary);
    const QString body = InertText::lines(rawBody);
    // A newer show() overrides a close() that was still waiting for the reply.
    m_closeWhenShown = false;
    if (m_pending) {
        // The server has not yet said which notification it showed: without
        // its id this one would appear beside it instead of replacing it.
        m_next = Content{summary, body, actionLabel};
        return;
    }
    send(Content{summary, body, actionLabel});
}

void DesktopNotification::send(const Content &content)
{
    // The uchar travels as a D-Bus byte; a plain 1 would go out as a 32-bit integer.
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName()},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    const QDBusPendingCall call =
        m_server->asyncCall(QStringLiteral("Notify"), QGuiApplication::applicationDisplayName(),
                            m_id, QGuiApplication::desktopFileName(), content.summary, content.body,
                            QStringList{QStringLiteral("default"), content.actionLabel}, hints, -1);
    m_pending = true;
    auto *pending = new QDBusPendingCallWatcher(call, this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *watcher) {
                watcher->deleteLater();
                m_pending = false;
                const QDBusPendingReply<uint> reply = *watcher;
                // After an error m_id keeps its earlier value.
                if (reply.isError())
                    qCDebug(lcTray).noquote()
                        << "no desktop notification:" << reply.error().message();
                else
                    m_id = reply.value();
                // The two wishes exclude each other: close() empties m_next, and show() clears the
                // flag before it fills m_next.
                if (std::exchange(m_closeWhenShown, false))
                    close();
                else if (std::optional<Content> next = std::exchange(m_next, std::nullopt))
                    send(*next);
            });
}

void DesktopNotification::close()
{
    m_next.reset();
    // The earlier notification, if there is one, is still closed below; the flag takes care of the
    // id that the pending reply will bring.
    if (m_pending)
        m_closeWhenShown = true;
    if (m_id == 0)
        return;
    // Zeroed at once, so a second close() sends nothing and a late click is ignored.
    m_server->asyncCall(QStringLiteral("CloseNotification"), std::exchange(m_id, 0u));
}
