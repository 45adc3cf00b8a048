#include "CLI/TildeExpansion.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace {

// The home directory of the named user, or an empty string when unknown.
QString homeOfUser(const QString &userName)
{
#ifdef Q_OS_UNIX
    // getpwnam would read "root\0x" as "root"; no user has such a name.
    if (userName.contains(QChar(0)))
        return {};
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? size_t(bufferSize) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwnam_r(userName.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(),
                   &found) != 0 ||
        !found || !found->pw_dir)
        return {};
    return QString::fromLocal8Bit(found->pw_dir);
#else
    Q_UNUSED(userName);
    return {};
#endif
}

} // namespace

namespace TildeExpansion {

QString expand(const QString &path)
{
    return expand(path, QDir::homePath());
}

QString expand(const QString &path, const QString &homeDirectory)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        slash = path.size();
    const QString userName = path.mid(1, slash - 1);
    const QString home = userName.isEmpty() ? homeDirectory : homeOfUser(userName);
    if (home.isEmpty())
        return path;
    return home + path.mid(slash);
}

} // namespace TildeExpansion
