#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

// One running instance per user. The first start holds a lock file and
// listens on a local socket beside it; a later start finds the lock taken and
// asks the running instance, over that socket, to open its popup.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,    // this process is the one instance
        handedOver, // the running instance was asked to open its popup
        failed,     // neither: errorString() says why
    };

    // The lock and the socket live in directory (the user's runtime
    // directory by default).
    explicit SingleInstance(const QString &directory = defaultDirectory(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most a few seconds while it talks to a running instance.
    Role start();
    QString errorString() const { return m_errorString; }

    static QString defaultDirectory();
    QString lockFilePath() const;
    QString socketPath() const;

    // How long a later start waits for the running instance to answer.
    static constexpr std::chrono::milliseconds answerTimeout{3000};

signals:
    // A later start asked for the popup.
    void activationRequested();

private:
    Role listen();
    Role handOver();
    void answer();

    QString m_directory;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    QString m_errorString;
};
