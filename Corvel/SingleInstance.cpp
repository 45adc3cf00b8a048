#include "Corvel/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray showRequest = "show\n";
const QByteArray acknowledgement = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent), m_directory(directory), m_lock(QDir(directory).filePath("corvel.lock"))
{
    // Only a dead owner makes the lock stale: QLockFile checks whether the
    // recorded process still runs. Age alone never does; Corvel runs for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_directory).filePath("corvel.lock");
}

QString SingleInstance::socketPath() const
{
    return QDir(m_directory).filePath("corvel.socket");
}

SingleInstance::Role SingleInstance::start()
{
    if (!QDir().mkpath(m_directory)) {
        m_errorString = QStringLiteral("cannot create %1").arg(m_directory);
        return Role::failed;
    }
    if (m_lock.tryLock(0))
        return listen();
    if (m_lock.error() == QLockFile::LockFailedError)
        return handOver();
    m_errorString = QStringLiteral("cannot create the lock file %1").arg(lockFilePath());
    return Role::failed;
}

SingleInstance::Role SingleInstance::listen()
{
    // We hold the lock, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        m_errorString =
            QStringLiteral("cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
        return Role::failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return Role::primary;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == showRequest) {
                socket->write(acknowledgement);
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

SingleInstance::Role SingleInstance::handOver()
{
    // The running instance may have taken the lock a moment ago and not be
    // listening yet: keep trying until the deadline.
    const QDeadlineTimer deadline(answerTimeout);
    QLocalSocket socket;
    while (!deadline.hasExpired()) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(showRequest);
            socket.waitForBytesWritten(int(deadline.remainingTime()));
            while (!socket.canReadLine() &&
                   socket.waitForReadyRead(int(deadline.remainingTime()))) {
            }
            if (socket.readLine() == acknowledgement)
                return Role::handedOver;
            break;
        }
        QThread::msleep(50);
    }
    m_errorString = QStringLiteral("another Corvel is running but does not answer");
    return Role::failed;
}
