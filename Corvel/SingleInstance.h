#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One running instance per user. The first start holds a lock file and
// listens on a local socket beside it, both in a directory of the user's
// alone; a later start finds the lock taken and asks the running instance,
// over that socket, to open its popup.
//
// The socket understands one message, "show\n". Whatever else a client sends,
// a longer message, one that does not arrive within requestDeadline, a
// client of another user, or one beyond the first maxClients at a time, is
// dropped unread, so no client can hold memory or the instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    // this process is the one instance
        handedOver, // the running instance was asked to open its popup
        failed,     // neither: errorString() says why
    };

    // The lock and the socket live in directory, or, without one, in
    // RuntimeDirectory::locate()'s (the user's runtime directory).
    explicit SingleInstance(std::optional<QString> directory = std::nullopt,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most a few seconds while it talks to a running instance.
    Role start();
    QString errorString() const { return m_errorString; }

    // Known once start() has chosen the directory.
    QString lockFilePath() const;
    QString socketPath() const;

    // How long a later start keeps trying to get an answer from the running one.
    static constexpr std::chrono::milliseconds answerTimeout{3000};
    // How long a client has to send its message, from its connection on.
    static constexpr std::chrono::milliseconds requestDeadline{1000};
    // Clients served at the same time; a later one is dropped at once (a real
    // second start tries again until answerTimeout).
    static constexpr int maxClients = 8;

signals:
    // A later start asked for the popup.
    void activationRequested();

private:
    Role listen();
    Role handOver();
    void answer();
    void readRequest(QLocalSocket *socket);

    std::optional<QString> m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    int m_clients = 0;
    QString m_errorString;
};
