#include "CLI/GCloudInstallation.h"

#include "CLI/GCloudPathResolver.h"

#include <QDir>
#include <QFileInfo>

namespace GCloudInstallation {

std::optional<QString> findOnPath(const QString &searchPath)
{
    for (const QString &directory : searchPath.split(u':', Qt::SkipEmptyParts)) {
        // The check refuses a relative entry: it would make the directory the
        // user happens to be in decide what Corvel shows, and the commands
        // never run such a gcloud.
        const QString candidate = directory + QStringLiteral("/gcloud");
        if (GCloudPathResolver::isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> root(const QString &gcloudExecutable)
{
    const QString resolved = QFileInfo(gcloudExecutable).canonicalFilePath();
    if (resolved.isEmpty())
        return std::nullopt;
    QDir directory = QFileInfo(resolved).absoluteDir();
    while (true) {
        if (QFileInfo(directory.filePath(QStringLiteral(".install"))).isDir())
            return directory.path();
        if (!directory.cdUp())
            return std::nullopt;
    }
}

std::optional<QString> propertiesFile(const QString &gcloudExecutable)
{
    const auto found = root(gcloudExecutable);
    if (!found)
        return std::nullopt;
    return *found + QStringLiteral("/properties");
}

} // namespace GCloudInstallation
