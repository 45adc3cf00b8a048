#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <expected>
#include <memory>
#include <optional>
#include <sys/types.h>

// A second account on this machine, created for one test with useradd and
// removed again with userdel: it plays another person who shares the
// machine. Creating one needs root; elsewhere skipReason() says why there is
// none, for QSKIP.
class OtherLocalUser {
public:
    OtherLocalUser();
    ~OtherLocalUser();
    OtherLocalUser(const OtherLocalUser &) = delete;
    OtherLocalUser &operator=(const OtherLocalUser &) = delete;

    bool isValid() const { return !m_skipReason; }
    QString skipReason() const { return m_skipReason.value_or(QString()); }
    QString name() const { return m_name; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }

    // Runs a shell command as that user (no supplementary groups) and waits;
    // the exit code, or -1 when it could not run.
    int run(const QString &shellCommand) const;
    // Starts program as that user; the caller waits for it.
    void start(QProcess &process, const QString &program, const QStringList &arguments) const;

    // A copy of a program of ours (one that loads no library of the build
    // tree, as the test binaries) that this user can run: the tree may sit
    // where they cannot enter, root's home or a private temporary directory.
    // It lives as long as this object. The error says why there is none, for
    // QSKIP.
    std::expected<QString, QString> runnableCopy(const QString &program);

private:
    QString m_name;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    std::optional<QString> m_skipReason;
    std::unique_ptr<QTemporaryDir> m_copies;
};

// Skips the current test function when no second user can be made here.
#define SKIP_WITHOUT_OTHER_USER(user)                                                              \
    do {                                                                                           \
        if (!(user).isValid())                                                                     \
            QSKIP(qPrintable((user).skipReason()));                                                \
    } while (false)
