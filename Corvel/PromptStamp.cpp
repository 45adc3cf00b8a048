/*
 * Records when a read began as the modification time of a small file, one per shell. The
 * constructor takes the time, so it must run before the read; mark() later writes that time, less
 * a margin, so that a change made during the read is newer than the stamp. Any failure on the way
 * just leaves the stamp unset, without a report.
 */
#include "Corvel/PromptStamp.h"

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

// A directory we made or may use: ours alone, not a link to elsewhere.
bool isPrivateDirectory(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat looks at a link itself, so a link fails S_ISDIR; any permission for group or others
    // also rejects the directory.
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Stamps of shells that have exited; looked for only when a new shell's first
// stamp is made, so it costs one directory listing per shell.
void removeStaleStamps(const QString &directory)
{
    const QStringList names =
        QDir(directory).entryList({stampPrefix + u'*'}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        bool isNumber = false;
        const qint64 pid = name.mid(stampPrefix.size()).toLongLong(&isNumber);
        // kill() takes 0 and negative numbers as process groups, and a larger number would change
        // in the cast.
        if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
            continue;
        // Signal 0 only asks whether the process exists. EPERM means it does, so just ESRCH
        // removes the stamp.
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
    if (!isPrivateDirectory(QFile::encodeName(directory)))
        return;
    const QByteArray path = QFile::encodeName(m_path);
    bool created = true;
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        // O_NONBLOCK keeps a FIFO of this name from blocking the open; the fstat check then
        // accepts only a regular file.
        fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()) {
        timespec stamp = m_readStart;
        stamp.tv_nsec -= marginMs * 1000000;
        // Borrows one second, enough for a margin of up to 1000 ms: 5.004 s less 10 ms gives
        // -6000000 ns, which becomes 4.994 s.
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

QString PromptStamp::directory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(u'/'))
        return QDir::cleanPath(runtime) + QStringLiteral("/corvel");
    QString temporary = qEnvironmentVariable("TMPDIR");
    if (!temporary.startsWith(u'/'))
        temporary = QStringLiteral("/tmp");
    // The temporary directory may be shared, so the user id keeps users apart, as in
    // /tmp/corvel-1000.
    return QDir::cleanPath(temporary) + QStringLiteral("/corvel-") + QString::number(::getuid());
}
