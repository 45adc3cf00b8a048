/*
 * Turns two D-Bus signals into resumed() and networkConnected(), dropping the values that announce
 * anything else.
 */
#include "Desktop/SessionEvents.h"

#include <QDBusConnection>

LoginManager::LoginManager(const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.login1"),
                             QStringLiteral("/org/freedesktop/login1"),
                             "org.freedesktop.login1.Manager", bus, parent)
{
}

NetworkManager::NetworkManager(const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.NetworkManager"),
                             QStringLiteral("/org/freedesktop/NetworkManager"),
                             "org.freedesktop.NetworkManager", bus, parent)
{
}

SessionEvents::SessionEvents(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_loginManager(new LoginManager(bus, this)),
      m_networkManager(new NetworkManager(bus, this))
{
    // Connecting also subscribes on the bus: QDBusAbstractInterface adds the match rule for a
    // subclass's signal then, so the signal's name and parameter types must stay those of the
    // D-Bus signal.
    connect(m_loginManager, &LoginManager::PrepareForSleep, this, [this](bool start) {
        // logind sends true before sleeping and false after waking.
        if (!start)
            emit resumed();
    });
    connect(m_networkManager, &NetworkManager::StateChanged, this, [this](uint state) {
        if (state == connectedGlobally)
            emit networkConnected();
    });
}
