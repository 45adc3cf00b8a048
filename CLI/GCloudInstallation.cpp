#include "CLI/GCloudInstallation.h"

#include <QDir>
#include <QFileInfo>

namespace GCloudInstallation {

std::optional<QString> findOnPath(const QString &searchPath)
{
    for (const QString &directory : searchPath.split(u':', Qt::SkipEmptyParts)) {
        // A relative entry would make the directory the user happens to be
        // in decide what Corvel shows; the commands never run such a gcloud.
        if (!QDir::isAbsolutePath(directory))
            continue;
        const QFileInfo candidate(directory + QStringLiteral("/gcloud"));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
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
