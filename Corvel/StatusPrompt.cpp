#include "Corvel/StatusPrompt.h"

#include "CLI/GCloudConfigReader.h"
#include "Corvel/CommandLine.h"
#include "Corvel/ConfigDirectoryCheck.h"
#include "Corvel/PromptStamp.h"
#include "GCloudStateManager/ContextLoader.h"

namespace StatusPrompt {

namespace {

// Every file whose change can change the label. The directories are there for
// files that appear, vanish or are replaced by a rename: their own time does
// not change then, the directory's does.
QStringList watchedFiles(const GCloudConfigReader &reader, const QString &activeName,
                         const ContextTemplate &format)
{
    const QString directory = reader.configDirectory();
    const auto in = [&](const QString &relative) { return directory + u'/' + relative; };
    QStringList files{
        directory,
        in(QStringLiteral("active_config")),
        in(QStringLiteral("configurations")),
        in(QStringLiteral("configurations/config_") + activeName),
        in(QStringLiteral("properties")),
    };
    if (format.uses(ContextTemplate::Field::account))
        files.append(in(QStringLiteral("credentials.db")));
    if (format.uses(ContextTemplate::Field::adcType) ||
        format.uses(ContextTemplate::Field::quotaProject))
        files.append(in(QStringLiteral("application_default_credentials.json")));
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

} // namespace StatusPrompt
