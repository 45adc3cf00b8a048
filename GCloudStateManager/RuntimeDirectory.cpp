/*
 * Finds a directory that only the current user can enter, creating one in the cache when the
 * runtime directory does not qualify. The environment is gathered first and passed in as plain
 * values, so the choice depends on them and on the file system alone. Both the check and the
 * creation end in the same inspection of an opened directory, which either only reports a wrong
 * mode or corrects it. Failures come back as a one-line reason.
 */
#include "GCloudStateManager/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// check only reports a wrong mode; narrow tries to set it to 0700 first.
enum class Mode { check, narrow };

AppError failure(const QString &text)
{
    return AppError::unknown(text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opened without following a link in the last place, so what is checked is
// what is used; the mode is changed on the same open directory.
std::expected<void, AppError> inspect(const QString &path, Mode mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the calls that build the message may overwrite errno.
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR)
            return std::unexpected(
                failure(QStringLiteral("%1 is not a directory (a link or a file is in its place)")
                            .arg(path)));
        return std::unexpected(failure(QStringLiteral("%1: %2").arg(path, systemError(error))));
    }
    struct stat status = {};
    // Starts as success. The branches below only replace it with a failure and do not return, so
    // the descriptor is closed on each path.
    std::expected<void, AppError> result;
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        result = std::unexpected(failure(QStringLiteral("%1: %2").arg(path, systemError(error))));
    } else if (status.st_uid != ::geteuid()) {
        result = std::unexpected(
            failure(QStringLiteral("%1 belongs to another user (uid %2); Corvel keeps its lock and "
                                   "socket only in a directory of your own")
                        .arg(path)
                        .arg(status.st_uid)));
    } else if ((status.st_mode & 07777) != 0700) {
        // The short circuit keeps Mode::check from changing anything. With mode 0755, check
        // reports "mode 755", while narrow sets 0700 and leaves the result a success; it reports
        // the old mode only if fchmod() fails.
        if (mode == Mode::check || ::fchmod(fd, 0700) != 0)
            result = std::unexpected(failure(QStringLiteral("%1 is open to other users (mode %2)")
                                                 .arg(path)
                                                 .arg(QString::number(status.st_mode & 07777, 8))));
    }
    ::close(fd);
    return result;
}

} // namespace

namespace RuntimeDirectory {

Environment Environment::ofCurrentUser()
{
    std::optional<QString> runtime;
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return {.xdgRuntimeDirectory = runtime,
            .cacheDirectory =
                QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
            .hostName = QSysInfo::machineHostName()};
}

std::expected<QString, AppError> locate(const Environment &environment)
{
    const std::optional<QString> &runtime = environment.xdgRuntimeDirectory;
    // A relative path is refused before check(), as it would depend on the working directory. The
    // reason for a refusal is dropped, since the fallback is tried next.
    if (runtime && QDir::isAbsolutePath(*runtime) && check(*runtime))
        return *runtime;

    if (environment.cacheDirectory.isEmpty() || !QDir::isAbsolutePath(environment.cacheDirectory))
        return std::unexpected(failure(QStringLiteral(
            "no directory for the lock: XDG_RUNTIME_DIR is not usable and there is no home")));
    // A host name is letters, digits, dots and dashes; anything else would
    // not belong in a file name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    // "my host/1" becomes "my_host_1", so a slash cannot add a level to the path. An empty name
    // ends in "runtime-local".
    QString host = environment.hostName;
    host.replace(unsafe, QStringLiteral("_"));
    const QString fallback = environment.cacheDirectory + QStringLiteral("/corvel/runtime-") +
                             (host.isEmpty() ? QStringLiteral("local") : host);
    if (const std::expected<void, AppError> made = ensure(fallback); !made)
        return std::unexpected(made.error());
    return fallback;
}

std::expected<void, AppError> check(const QString &path)
{
    return inspect(path, Mode::check);
}

std::expected<void, AppError> ensure(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return std::unexpected(failure(QStringLiteral("cannot create %1").arg(parent)));
    // Created with 0700 from the start, so there is no moment when others could enter. EEXIST is
    // no failure here: whatever already has the name, even a file or a link, is judged by
    // inspect() below.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return std::unexpected(
            failure(QStringLiteral("cannot create %1: %2").arg(path, systemError(error))));
    }
    return inspect(path, Mode::narrow);
}

} // namespace RuntimeDirectory
