#pragma once

#include <QDBusAbstractInterface>
#include <QObject>

class LoginManager;
class NetworkManager;

// The moments after which what was true of the network may no longer be:
// the session woke from suspend (logind's PrepareForSleep(false)) and the
// machine got a connection again (NetworkManager's StateChanged to
// "connected globally"). Both are signals on the system bus the services
// send anyway, so listening costs nothing while nothing happens. Where a
// service is missing (no logind, no NetworkManager, no system bus) its
// signal simply never comes.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    // The system bus, where both services live; tests give a bus of their own.
    explicit SessionEvents(const QDBusConnection &bus, QObject *parent = nullptr);

    // NetworkManager's NM_STATE_CONNECTED_GLOBAL.
    static constexpr uint connectedGlobally = 70;

signals:
    void resumed();
    void networkConnected();

private:
    LoginManager *m_loginManager;
    NetworkManager *m_networkManager;
};

// The two services' interfaces, so that their signals connect like any other
// Qt signal.
class LoginManager : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit LoginManager(const QDBusConnection &bus, QObject *parent = nullptr);
signals:
    void PrepareForSleep(bool start);
};

class NetworkManager : public QDBusAbstractInterface {
    Q_OBJECT
public:
    explicit NetworkManager(const QDBusConnection &bus, QObject *parent = nullptr);
signals:
    void StateChanged(uint state);
};
