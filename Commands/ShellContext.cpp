/*
 * Loads the gcloud context that a given environment leads to, and words a context as one line for
 * the user. Failures come back as text, with no context.
 */
#include "Commands/ShellContext.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/ContextTemplate.h"

#include <QFileInfo>

namespace ShellContext {

std::expected<AuthContext, QString> load(const QProcessEnvironment &environment)
{
    // The environment passed in is used, so a caller can ask about variables this process does not
    // have set.
    const GCloudConfigReader reader(GCloudConfigReader::Setup{.environment = environment});
    // No directory yet (gcloud has never run) is an empty one; one that
    // cannot be read is refused.
    if (QFileInfo::exists(reader.configDirectory())) {
        if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
            return std::unexpected(*problem);
    }
    const LoadedContext loaded = ContextLoader::loadActive(reader, false);
    if (loaded.error)
        return std::unexpected(loaded.error->errorDescription());
    return *loaded.context;
}

QString described(const AuthContext &context)
{
    // An unset value is still named, as in "configuration work, project demo (this shell), no
    // account". The suffix marks a value that comes from the environment.
    const auto part = [](const QString &noun, const std::optional<SourcedValue> &value) {
        if (!value)
            return QStringLiteral("no ") + noun;
        QString text = noun + u' ' + ContextTemplate::oneLine(value->value);
        if (value->isFromEnvironment())
            text += QStringLiteral(" (this shell)");
        return text;
    };
    QStringList parts{
        part(QStringLiteral("configuration"), context.activeConfigurationName),
        part(QStringLiteral("project"), context.properties.project),
        part(QStringLiteral("account"), context.properties.account),
    };
    // Impersonation is mentioned only when set, unlike the three parts above.
    if (const auto &impersonated = context.properties.impersonateServiceAccount) {
        parts.append(
            QStringLiteral("impersonating ") + ContextTemplate::oneLine(impersonated->value) +
            (impersonated->isFromEnvironment() ? QStringLiteral(" (this shell)") : QString()));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace ShellContext
