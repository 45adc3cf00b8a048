/*
 * Tests the directory for existence, then kind, then permissions, and returns the first failure as
 * a message that also names the variable when it is set and not empty.
 */
#include "Commands/ConfigDirectoryCheck.h"

#include <QFileInfo>

namespace ConfigDirectoryCheck {

std::optional<QString> problem(const QString &directory)
{
    const QFileInfo info(directory);
    const bool fromEnvironment = !qEnvironmentVariableIsEmpty("CLOUDSDK_CONFIG");
    const QString named =
        QStringLiteral("gcloud's configuration directory %1%2")
            .arg(directory, fromEnvironment ? QStringLiteral(" (CLOUDSDK_CONFIG)") : QString());
    // A symbolic link whose target is gone counts as missing too.
    if (!info.exists())
        return named + QStringLiteral(" does not exist");
    if (!info.isDir())
        return named + QStringLiteral(" is not a directory");
    if (!info.isReadable() || !info.isExecutable())
        return named + QStringLiteral(" cannot be read");
    return std::nullopt;
}

} // namespace ConfigDirectoryCheck
