#include "Models/LocalFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace LocalFile {

namespace {

std::expected<struct stat, Failure> statFile(const QByteArray &path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? Failure::missing
                                                                   : Failure::unreadable);
    return info;
}

std::expected<void, Failure> checkInfo(const struct stat &info, qint64 limit)
{
    if (!S_ISREG(info.st_mode))
        return std::unexpected(Failure::notRegular);
    if (qint64(info.st_size) > limit)
        return std::unexpected(Failure::tooLarge);
    return {};
}

} // namespace

std::expected<void, Failure> check(const QString &path, qint64 limit)
{
    const auto info = statFile(QFile::encodeName(path));
    if (!info)
        return std::unexpected(info.error());
    return checkInfo(*info, limit);
}

std::expected<QByteArray, Failure> read(const QString &path, qint64 limit, qsizetype spareCapacity)
{
    // O_NONBLOCK: opening a FIFO then returns at once instead of waiting for
    // a writer, and fstat tells what was opened before anything is read. On a
    // regular file the flag changes nothing.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::unexpected(Failure::missing);
        // A socket cannot be opened at all.
        return std::unexpected(errno == ENXIO ? Failure::notRegular : Failure::unreadable);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return std::unexpected(Failure::unreadable);
    }
    if (const auto checked = checkInfo(info, limit); !checked) {
        ::close(fd);
        return std::unexpected(checked.error());
    }

    // One byte past the limit at most: a file that grows meanwhile, or one
    // that reports no size (/proc), stays bounded. A file with a size ends at
    // the first short read; one without is read until read() returns 0.
    const bool sized = info.st_size > 0;
    QByteArray bytes;
    const qsizetype initialSize = qMin<qint64>(sized ? info.st_size : 4096, limit) + 1;
    bytes.reserve(initialSize + spareCapacity);
    bytes.resize(initialSize);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > limit)
                break;
            bytes.resize(qMin<qint64>(qint64(bytes.size()) * 2, limit + 1));
        }
        const qsizetype wanted = bytes.size() - filled;
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(wanted));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::unexpected(Failure::unreadable);
        }
        filled += got;
        if (got == 0 || (sized && got < wanted))
            break;
    }
    ::close(fd);
    if (filled > limit)
        return std::unexpected(Failure::tooLarge);
    bytes.truncate(filled);
    if (bytes.capacity() - filled < spareCapacity)
        bytes.reserve(filled + spareCapacity);
    return bytes;
}

std::optional<QString> reason(Failure failure, qint64 limit)
{
    switch (failure) {
    case Failure::notRegular:
        return QStringLiteral("not a regular file");
    case Failure::tooLarge:
        return QStringLiteral("larger than %1 MiB").arg(limit / (1024 * 1024));
    case Failure::missing:
    case Failure::unreadable:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

} // namespace LocalFile
