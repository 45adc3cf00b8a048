/*
 * Creates a local system account for the life of the object and runs programs under it. The
 * constructor either records the account's user and group ids or sets a skip reason, and the
 * destructor deletes the account. Both go through the same retrying helper. Programs are started
 * by a child process that gives up root first; runnableCopy() places a program where that account
 * can execute it and proves it by trying.
 */
#include "OtherLocalUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// useradd and userdel lock /etc/passwd; another test doing the same at that
// moment makes them fail at once, so they are given a few tries.
int runAccountTool(const QString &program, const QStringList &arguments, QString *errors)
{
    // Up to 20 tries, 100 ms apart. A tool that cannot be started or runs past 30 seconds ends the
    // loop at once with -1, leaving errors as it was; a crash or a lock status is tried again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess tool;
        tool.start(program, arguments);
        if (!tool.waitForFinished(30000))
            return -1;
        *errors = QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
        // 1 and 10: the password or the group file could not be locked (or written).
        const bool locked = tool.exitCode() == 1 || tool.exitCode() == 10;
        if (tool.exitStatus() == QProcess::NormalExit && !locked)
            return tool.exitCode();
        QThread::msleep(100);
    }
    return -1;
}

} // namespace

// The process id in the name keeps test programs running at the same time from asking for the same
// account.
OtherLocalUser::OtherLocalUser()
    : m_name(QStringLiteral("corvel-t%1").arg(QCoreApplication::applicationPid()))
{
    if (::geteuid() != 0) {
        m_skipReason = QStringLiteral("a second local user can only be created as root");
        return;
    }
    QString errors;
    const int status =
        runAccountTool(QStringLiteral("useradd"),
                       {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                        QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name},
                       &errors);
    if (status != 0) {
        m_skipReason = QStringLiteral("useradd could not create a second local user: %1")
                           .arg(errors.isEmpty() ? QStringLiteral("not available") : errors);
        return;
    }
    const struct passwd *entry = ::getpwnam(m_name.toLocal8Bit().constData());
    if (!entry) {
        m_skipReason = QStringLiteral("useradd reported success but %1 is unknown").arg(m_name);
        return;
    }
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
}

OtherLocalUser::~OtherLocalUser()
{
    if (m_skipReason)
        return;
    QString errors;
    runAccountTool(QStringLiteral("userdel"), {m_name}, &errors);
}

void OtherLocalUser::start(QProcess &process, const QString &program,
                           const QStringList &arguments) const
{
    const uid_t uid = m_uid;
    const gid_t gid = m_gid;
    // Runs in the child between fork and exec, so the test process itself stays root. If any step
    // fails the child leaves with 126 rather than run the program with root's rights.
    process.setChildProcessModifier([uid, gid] {
        // Order matters: the groups and the group id can only be dropped while still root.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
    process.start(program, arguments);
}

std::expected<QString, QString> OtherLocalUser::runnableCopy(const QString &program)
{
    // Made on the first call and shared by later ones.
    if (!m_copies) {
        // In the shared temporary directory, /tmp unless TMPDIR says otherwise.
        m_copies = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/corvel-programs-XXXXXX");
        if (!m_copies->isValid())
            return std::unexpected(QStringLiteral("no directory for a copy of %1: %2")
                                       .arg(program, m_copies->errorString()));
        // QTemporaryDir makes the directory for its owner only. Execute permission for the others
        // lets the second user pass through to a known file name without listing the directory.
        QFile::setPermissions(m_copies->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ExeGroup |
                                                    QFile::ExeOther);
    }
    const QString copy = m_copies->filePath(QFileInfo(program).fileName());
    if (!QFile::exists(copy)) {
        if (!QFile::copy(program, copy))
            return std::unexpected(
                QStringLiteral("%1 could not be copied to %2").arg(program, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
    }
    // Asked as the second user, because the permissions set above do not help when a directory
    // further up, such as a private TMPDIR, shuts that user out.
    if (run(QStringLiteral("test -x '%1'").arg(copy)) != 0)
        return std::unexpected(
            QStringLiteral("%1 cannot run %2: the temporary directory is out of their reach")
                .arg(m_name, copy));
    return copy;
}

int OtherLocalUser::run(const QString &shellCommand) const
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    start(shell, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shellCommand});
    // -1 stands for a shell that did not start, did not finish in 30 seconds or crashed; otherwise
    // the result is the command's own status.
    if (!shell.waitForFinished(30000) || shell.exitStatus() != QProcess::NormalExit)
        return -1;
    return shell.exitCode();
}
