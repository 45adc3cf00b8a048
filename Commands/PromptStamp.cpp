/*
 * Dates a shell's stamp file from the moment its reader was constructed, and clears away stamps
 * whose shells are gone. The constructor notes the time, mark() applies it after the read, and a
 * newly created stamp triggers the cleanup.
 */
#include "Commands/PromptStamp.h"

#include "GCloudStateManager/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString stampPrefix = QStringLiteral("prompt-");

// Stamps of shells that have exited; looked for only when a new shell's first
// stamp is made, so it costs one directory listing per shell.
void removeStaleStamps(const QString &directory)
{
    const QStringList names =
        QDir(directory).entryList({stampPrefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 pid = name.mid(stampPrefix.size()).toLongLong(&isNumber);
        // Zero and negative numbers must not reach kill(), where they address process groups.
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        // Signal 0 only tests whether the process exists. Other errors, such as EPERM, mean it
        // does, so the stamp stays.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlink(QFile::encodeName(directory + u'/' + name).constData());
    }
}

} // namespace

PromptStamp::PromptStamp(QString path) : m_path(std::move(path))
{
    ::clock_gettime(CLOCK_REALTIME, &m_readStart);
}

void PromptStamp::mark() const
{
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!RuntimeDirectory::ensure(directory))
        return;
    const QByteArray path = QFile::encodeName(m_path);
    bool created = true;
    // O_EXCL tells a new stamp from an existing one, which decides whether cleanup runs.
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        // O_NONBLOCK keeps a FIFO at this path from hanging the prompt.
        fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) {
        timespec stamp = m_readStart;
        stamp.tv_nsec -= marginMs * 1000000;
        // Borrows a second: 10 s and 20 ms less 50 ms becomes 9 s and 970 ms.
        if (stamp.tv_nsec < 0) {
            stamp.tv_nsec += 1000000000;
            stamp.tv_sec -= 1;
        }
        const timespec times[2] = {stamp, stamp};
        ::futimens(fd, times);
    }
    ::close(fd);
    if (created)
        removeStaleStamps(directory);
}

std::expected<QString, AppError> PromptStamp::directory()
{
    const auto located = RuntimeDirectory::locate(RuntimeDirectory::Environment::ofCurrentUser());
    if (!located)
        return std::unexpected(located.error());
    return *located + QStringLiteral("/corvel-prompt");
}
