#include "Commands/StatusPrompt.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/PromptStamp.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStore.h"

#include <QFileInfo>

namespace StatusPrompt {

namespace {

// Every file whose change can change the label. A file that is missing now
// can only appear through its directory, whose time then changes: it is
// listed only when its directory is not.
QStringList watchedFiles(const GCloudConfigReader &reader, const QString &activeName,
                         const std::optional<AuthContext> &context)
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
    if (const auto installation = reader.installationPropertiesFile())
        files.append(*installation);
    // The credentials file in use, when the label shows the ADC (it was read
    // then); the one GOOGLE_APPLICATION_CREDENTIALS names may live anywhere.
    if (context && context->adcState.path)
        files.append(*context->adcState.path);
    // A path with a line break cannot be passed on one line; leaving it out
    // only means its change is seen with the next other one.
    files.removeIf([](const QString &file) { return file.contains(u'\n'); });
    files.removeDuplicates();
    return files;
}

// The configuration whose file the label depends on: the loaded context's,
// else read on its own (the load failed, or never ran).
QString activeConfigName(const GCloudConfigReader &reader,
                         const std::optional<AuthContext> &context)
{
    if (context && context->activeConfigurationName)
        return context->activeConfigurationName->value;
    const auto activeName = reader.readActiveConfigName();
    return activeName ? activeName->name.value : QStringLiteral("default");
}

// The folder whose time changes when the missing one is made (or one of
// the folders it will be made in).
QString nearestExistingFolder(const QString &path)
{
    QFileInfo info(path);
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

} // namespace

int run(const QString &stampPath, const ContextTemplate &format)
{
    const PromptStamp stamp(stampPath);
    const GCloudConfigReader reader;
    const QString commandName = QStringLiteral("corvel status");

    const QString directory = reader.configDirectory();
    if (!QFileInfo::exists(directory)) {
        CommandLine::print(u'\n' + nearestExistingFolder(directory) + u'\n');
        stamp.mark();
        return 0;
    }
    std::optional<QString> problem = ConfigDirectoryCheck::problem(directory);
    LoadedContext loaded;
    if (!problem) {
        loaded = ContextLoader::loadActive(reader, format.usesADC());
        if (loaded.error)
            problem = loaded.error->errorDescription();
    }
    // The context rules are Corvel's settings: read only when the label shows one.
    std::optional<Preferences> preferences;
    std::optional<ContextRuleMatch> rule;
    if (format.usesRules() && loaded.context) {
        preferences.emplace();
        rule = ruleFor(*loaded.context, *preferences);
        // Corvel's own file, unusable: the label without a rule, and one line.
        if (!problem)
            problem = preferences->problem();
    }
    const QString label =
        loaded.context ? format.render(*loaded.context, rule, ContextTemplate::Escaping::prompt)
                       : QString();
    QStringList files =
        watchedFiles(reader, activeConfigName(reader, loaded.context), loaded.context);
    if (preferences) {
        const QFileInfo settings(preferences->fileName());
        files.append(settings.exists() ? settings.filePath()
                                       : nearestExistingFolder(settings.absolutePath()));
    }
    CommandLine::print(label + u'\n' + files.join(u'\n') + u'\n');
    stamp.mark();
    if (problem)
        return CommandLine::failure(commandName, *problem);
    return 0;
}

std::optional<ContextRuleMatch> ruleFor(const AuthContext &context, const Preferences &preferences)
{
    return ContextRuleMatch::first(SettingsStore::loadContextRules(preferences),
                                   RuleSubject::of(context));
}

QStringList variables()
{
    QStringList names{
        QStringLiteral("HOME"),
        // The gcloud on it decides which installation's properties apply.
        QStringLiteral("PATH"),
        QStringLiteral("CLOUDSDK_CONFIG"),
        AuthContext::activeConfigurationVariable,
        ADCState::environmentVariable,
        // Where Corvel's settings, and so the context rules, are.
        QStringLiteral("CORVEL_PREFERENCES_FILE"),
        QStringLiteral("XDG_CONFIG_HOME"),
    };
    for (GCloudProperty property : GCloudProperties::all)
        names.append(GCloudProperties::environmentVariable(property));
    return names;
}

} // namespace StatusPrompt
