#include "Corvel/StatusPrompt.h"

#include "CLI/GCloudConfigReader.h"
#include "Corvel/CommandLine.h"
#include "Corvel/ConfigDirectoryCheck.h"
#include "Corvel/PromptStamp.h"
#include "GCloudStateManager/ContextLoader.h"

#include <QFileInfo>

namespace StatusPrompt {

namespace {

// Every file whose change can change the label. A file that is missing now
// can only appear through its directory, whose time then changes: it is
// listed only when its directory is not.
QStringList watchedFiles(const GCloudConfigReader &reader, const QString &activeName,
                         const ContextTemplate &format)
{
    const QString directory = reader.configDirectory();
    const auto in = [&](const QString &relative) { return directory + u'/' + relative; };
    QStringList files{directory, in(QStringLiteral("configurations"))};
    const auto addIfPresent = [&](const QString &file) {
        if (QFileInfo::exists(file))
            files.append(file);
    };
    addIfPresent(in(QStringLiteral("active_config")));
    addIfPresent(in(QStringLiteral("configurations/config_") + activeName));
    addIfPresent(in(QStringLiteral("properties")));
    if (format.uses(ContextTemplate::Field::account))
        addIfPresent(in(QStringLiteral("credentials.db")));
    if (format.uses(ContextTemplate::Field::adcType) ||
        format.uses(ContextTemplate::Field::quotaProject))
        addIfPresent(in(QStringLiteral("application_default_credentials.json")));
    // A path with a line break cannot be passed on one line; leaving it out
    // only means its change is seen with the next other one.
    files.removeIf([](const QString &file) { return file.contains(u'\n'); });
    return files;
}

} // namespace

int run(const QString &stampPath, const ContextTemplate &format)
{
    const PromptStamp stamp(stampPath);
    const GCloudConfigReader reader;
    const QString commandName = QStringLiteral("corvel status");

    QString label;
    std::optional<QString> problem = ConfigDirectoryCheck::problem(reader.configDirectory());
    const auto activeName = reader.readActiveConfigName();
    if (!problem) {
        const LoadedContext loaded = ContextLoader::load(reader, {});
        if (loaded.error)
            problem = loaded.error->errorDescription();
        else
            label = format.render(*loaded.context);
    }
    const QStringList files =
        watchedFiles(reader, activeName.value_or(QStringLiteral("default")), format);
    CommandLine::print(label + u'\n' + files.join(u'\n') + u'\n');
    stamp.mark();
    if (problem)
        return CommandLine::failure(commandName, *problem);
    return 0;
}

QStringList variables()
{
    return {
        QStringLiteral("HOME"),
        // The gcloud on it decides which installation's properties apply.
        QStringLiteral("PATH"),
        QStringLiteral("CLOUDSDK_CONFIG"),
        QStringLiteral("CLOUDSDK_ACTIVE_CONFIG_NAME"),
        QStringLiteral("CLOUDSDK_CORE_PROJECT"),
        QStringLiteral("CLOUDSDK_CORE_ACCOUNT"),
        QStringLiteral("CLOUDSDK_COMPUTE_REGION"),
        QStringLiteral("CLOUDSDK_COMPUTE_ZONE"),
        QStringLiteral("CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT"),
        QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"),
    };
}

} // namespace StatusPrompt
