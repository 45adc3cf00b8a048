#include "Corvel/SingleInstance.h"

#include "GCloudStateManager/RuntimeDirectory.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = "show\n";
const QByteArray acknowledgement = "ok\n";

// Whether the process at the other end of a connected local socket runs as
// this user; the kernel says, the peer cannot pretend.
bool peerIsThisUser(const QLocalSocket &socket)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

// A lock file is ours to take or to find taken only if it is a plain file of
// this user's. Anything else in its place is reported, never taken for a
// running Corvel.
std::optional<QString> foreignLockProblem(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt; // not there yet: tryLock creates it
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("the lock file %1 is not a plain file; remove it to start Corvel")
            .arg(path);
    if (status.st_uid != ::geteuid())
        return QStringLiteral(
                   "the lock file %1 belongs to another user (uid %2); remove it to start Corvel")
            .arg(path)
            .arg(status.st_uid);
    return std::nullopt;
}

} // namespace

SingleInstance::SingleInstance(std::optional<QString> directory, QObject *parent)
    : QObject(parent), m_directory(std::move(directory))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    return QDir(m_directory.value_or(QString())).filePath("corvel.lock");
}

QString SingleInstance::socketPath() const
{
    return QDir(m_directory.value_or(QString())).filePath("corvel.socket");
}

SingleInstance::Role SingleInstance::start()
{
    if (m_directory) {
        if (const std::expected<void, AppError> usable = RuntimeDirectory::ensure(*m_directory);
            !usable) {
            m_errorString = usable.error().errorDescription();
            return Role::failed;
        }
    } else {
        const std::expected<QString, AppError> located =
            RuntimeDirectory::locate(RuntimeDirectory::Environment::ofCurrentUser());
        if (!located) {
            m_errorString = located.error().errorDescription();
            return Role::failed;
        }
        m_directory = *located;
    }
    if (const std::optional<QString> problem = foreignLockProblem(lockFilePath())) {
        m_errorString = *problem;
        return Role::failed;
    }

    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Only a dead owner makes the lock stale: QLockFile checks whether the
    // recorded process still runs. Age alone never does; Corvel runs for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return listen();
    if (m_lock->error() == QLockFile::LockFailedError)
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
        if (m_clients >= maxClients || !peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
        // One byte more than the message: enough to tell a longer one, and
        // all that is ever held for a client.
        socket->setReadBufferSize(showRequest.size() + 1);
        QTimer::singleShot(requestDeadline, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    const QByteArray received = socket->peek(showRequest.size() + 1);
    if (received.size() <= showRequest.size() && showRequest.startsWith(received)) {
        if (received.size() < showRequest.size())
            return; // the rest is on its way (or the deadline ends it)
        socket->write(acknowledgement);
        socket->flush();
        socket->disconnectFromServer();
        emit activationRequested();
        return;
    }
    socket->abort();
    socket->deleteLater();
}

SingleInstance::Role SingleInstance::handOver()
{
    // The running instance may have taken the lock a moment ago and not be
    // listening yet, or may be busy with other clients and drop us: keep
    // trying until the deadline.
    const QDeadlineTimer deadline(answerTimeout);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.setReadBufferSize(acknowledgement.size());
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            if (!peerIsThisUser(socket)) {
                m_errorString =
                    QStringLiteral("the socket %1 is served by another user; Corvel does not "
                                   "talk to it")
                        .arg(socketPath());
                return Role::failed;
            }
            socket.write(showRequest);
            socket.waitForBytesWritten(int(deadline.remainingTime()));
            QByteArray reply;
            while (reply.size() < acknowledgement.size() &&
                   (socket.bytesAvailable() > 0 ||
                    socket.waitForReadyRead(int(deadline.remainingTime()))))
                reply += socket.read(acknowledgement.size() - reply.size());
            if (reply == acknowledgement)
                return Role::handedOver;
        }
        socket.abort();
        QThread::msleep(50);
    }
    m_errorString = QStringLiteral("another Corvel is running but does not answer");
    return Role::failed;
}
