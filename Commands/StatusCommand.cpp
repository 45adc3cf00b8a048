#include "Commands/StatusCommand.h"

#include "CLI/GCloudCommand.h"
#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/ShellContext.h"
#include "Commands/StatusPrompt.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "GCloudStateManager/CredentialHealthFile.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/ADCDrift.h"
#include "Models/ContextRuleMatch.h"
#include "Models/InertText.h"
#include "Models/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace StatusCommand {

namespace {

QJsonValue optionalString(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue sourceJson(const std::optional<SourcedValue> &value)
{
    return value ? QJsonValue(ValueSources::stringValue(value->source))
                 : QJsonValue(QJsonValue::Null);
}

QJsonValue valueJson(const std::optional<SourcedValue> &value)
{
    return value ? QJsonValue(value->value) : QJsonValue(QJsonValue::Null);
}

// Each way the ADC disagree with gcloud's context, with the command that mends it.
QJsonArray driftJson(const AuthContext &context)
{
    QJsonArray found;
    for (const ADCDrift &drift : ADCDrift::findings(context)) {
        QJsonValue fix(QJsonValue::Null);
        if (const std::optional<GCloudCommand> command = GCloudCommand::fixing(drift)) {
            fix = QJsonObject{
                {QStringLiteral("action"), ADCDrift::fixName(drift.fix)},
                {QStringLiteral("command"),
                 QJsonArray::fromStringList(QStringList{QStringLiteral("gcloud")} +
                                            GCloudCommands::arguments(*command))},
            };
        }
        found.append(QJsonObject{
            {QStringLiteral("kind"), ADCDrift::kindName(drift.kind)},
            {QStringLiteral("message"), drift.message()},
            {QStringLiteral("adc"), optionalString(drift.adcValue)},
            {QStringLiteral("gcloud"), optionalString(drift.cliValue)},
            {QStringLiteral("fix"), fix},
        });
    }
    return found;
}

QJsonObject adcJson(const AuthContext &context)
{
    const ADCState &state = context.adcState;
    return {
        {QStringLiteral("type"), ADCTypes::stringValue(state.type)},
        {QStringLiteral("quotaProject"), optionalString(state.quotaProject)},
        {QStringLiteral("clientEmail"), optionalString(state.clientEmail)},
        {QStringLiteral("isValid"), state.isValid},
        {QStringLiteral("path"), optionalString(state.path)},
        {QStringLiteral("drift"), driftJson(context)},
    };
}

// The context rule that applies, as the status item shows it; null for none.
QJsonValue ruleJson(const std::optional<ContextRuleMatch> &match)
{
    if (!match)
        return QJsonValue(QJsonValue::Null);
    return QJsonObject{
        {QStringLiteral("index"), match->index},
        {QStringLiteral("target"), ContextRule::targetName(match->rule.target)},
        {QStringLiteral("pattern"), match->rule.pattern},
        {QStringLiteral("value"), match->value},
        {QStringLiteral("label"), match->rule.label},
        {QStringLiteral("color"), RuleColors::stringValue(match->rule.color)},
        {QStringLiteral("confirm"), match->rule.confirmSwitch},
        // Seconds a shell switched into the rule's context stays there; 0: no limit.
        {QStringLiteral("timeLimit"), match->rule.timeLimitSeconds},
    };
}

// The JSON key of each property, at the top level and in "sources": gcloud's
// own key, but for the impersonated account, whose key predates the others.
QString jsonKey(GCloudProperty property)
{
    return property == GCloudProperty::impersonateServiceAccount
               ? QStringLiteral("impersonatedServiceAccount")
               : GCloudProperties::key(property);
}

QJsonObject configurationJson(const Configuration &configuration)
{
    const ConfigProperties &p = configuration.properties;
    return {
        {QStringLiteral("name"), configuration.name},
        {QStringLiteral("isActive"), configuration.isActive},
        {QStringLiteral("project"), optionalString(p.project)},
        {QStringLiteral("account"), optionalString(p.account)},
        {QStringLiteral("region"), optionalString(p.region)},
        {QStringLiteral("zone"), optionalString(p.zone)},
        {QStringLiteral("impersonateServiceAccount"), optionalString(p.impersonateServiceAccount)},
    };
}

QJsonObject accountJson(const Account &account)
{
    return {
        {QStringLiteral("email"), account.email},
        {QStringLiteral("isActive"), account.isActive},
        {QStringLiteral("accountType"), AccountTypes::stringValue(account.accountType)},
    };
}

// What the tray application's last credential check said about the
// credentials this shell's gcloud uses; unknown when it checked others, long
// ago, or never. Reading a small file: gcloud is not run.
CredentialHealth savedCredentials(const AuthContext &context)
{
    return CredentialHealthFile::current(CredentialHealthFile().load(),
                                         valueOf(context.properties.account),
                                         valueOf(context.properties.impersonateServiceAccount),
                                         context.adcState.path, QDateTime::currentDateTimeUtc());
}

QJsonObject checkJson(const CredentialCheck &check)
{
    return {
        {QStringLiteral("state"), CredentialStates::stringValue(check.state)},
        {QStringLiteral("checkedAt"),
         check.checkedAt ? QJsonValue(check.checkedAt->toUTC().toString(Qt::ISODate))
                         : QJsonValue(QJsonValue::Null)},
    };
}

QByteArray statusJson(const LoadedContext &loaded, const QList<ContextRule> &rules)
{
    const AuthContext &context = *loaded.context;
    QJsonArray configurations;
    for (const Configuration &configuration : *loaded.configurations)
        configurations.append(configurationJson(configuration));
    QJsonArray accounts;
    for (const Account &account : *loaded.accounts)
        accounts.append(accountJson(account));

    // The values gcloud uses, each with where it came from in "sources".
    QJsonObject status{
        {QStringLiteral("activeConfiguration"), valueJson(context.activeConfigurationName)},
    };
    QJsonObject sources{
        {QStringLiteral("activeConfiguration"), sourceJson(context.activeConfigurationName)},
    };
    for (GCloudProperty property : GCloudProperties::all) {
        status.insert(jsonKey(property), valueJson(context.properties.value(property)));
        sources.insert(jsonKey(property), sourceJson(context.properties.value(property)));
    }
    const ADCState &adc = context.adcState;
    sources.insert(QStringLiteral("adc"), adc.path
                                              ? QJsonValue(ValueSources::stringValue(adc.source))
                                              : QJsonValue(QJsonValue::Null));
    status.insert(QStringLiteral("sources"), sources);
    status.insert(QStringLiteral("adc"), adcJson(context));
    status.insert(QStringLiteral("rule"),
                  ruleJson(ContextRuleMatch::first(rules, RuleSubject::of(context))));
    const CredentialHealth credentials = savedCredentials(context);
    status.insert(QStringLiteral("auth"), QJsonObject{
                                              {QStringLiteral("cli"), checkJson(credentials.cli)},
                                              {QStringLiteral("adc"), checkJson(credentials.adc)},
                                          });
    status.insert(QStringLiteral("configurations"), configurations);
    status.insert(QStringLiteral("accounts"), accounts);
    return QJsonDocument(status).toJson(QJsonDocument::Indented);
}

// A value as it fits on the line, and "(env)" after a value that an
// environment variable sets.
QString shown(const SourcedValue &value)
{
    const QString text = ContextTemplate::oneLine(value.value);
    return value.isFromEnvironment() ? text + QStringLiteral(" (env)") : text;
}

// One line for prompts and status bars: "default · my-project · me@example.com".
QString statusLine(const AuthContext &context)
{
    const auto part = [](const std::optional<SourcedValue> &value, const QString &absent) {
        return value ? shown(*value) : absent;
    };
    QStringList parts{
        part(context.activeConfigurationName, QStringLiteral("(no configuration)")),
        part(context.properties.project, QStringLiteral("(no project)")),
        part(context.properties.account, QStringLiteral("(no account)")),
    };
    if (context.properties.impersonateServiceAccount)
        parts.append(QStringLiteral("impersonating ") +
                     shown(*context.properties.impersonateServiceAccount));
    return parts.join(QStringLiteral(" · "));
}

QString usage()
{
    return QStringLiteral(
        "Usage: corvel status [--json | --format TEMPLATE]\n"
        "\n"
        "Prints the gcloud configuration, project and account in use (and the\n"
        "impersonated service account, when there is one) in one line, resolved as\n"
        "gcloud resolves them: CLOUDSDK_ACTIVE_CONFIG_NAME and CLOUDSDK_<SECTION>_<KEY>\n"
        "variables first, then the active configuration's file in $CLOUDSDK_CONFIG\n"
        "(or ~/.config/gcloud), then the installation's properties file. A value set\n"
        "by an environment variable is followed by \"(env)\". The line reads only the\n"
        "active configuration's file; gcloud is not run.\n"
        "\n"
        "Options:\n"
        "  --json             Print the whole local context as one JSON object;\n"
        "                     \"sources\" tells for each value where it came from:\n"
        "                     \"environment\", \"configuration\" or \"installation\" (null\n"
        "                     when unset), and \"adc\".\"path\" the credentials file the\n"
        "                     client libraries use (GOOGLE_APPLICATION_CREDENTIALS\n"
        "                     first), \"adc\".\"drift\" each way the ADC disagree with\n"
        "                     gcloud's context and the gcloud command that mends it,\n"
        "                     \"rule\" the context rule of Corvel's settings that\n"
        "                     applies (null for none), \"auth\".\"cli\" and \"adc\" the\n"
        "                     state and time of the tray application's last check of\n"
        "                     these credentials (ok, needs_sign_in, unreachable, none;\n"
        "                     unknown when it checked others, long ago or never)\n"
        "  --format TEMPLATE  Print a line made from TEMPLATE instead, with the fields\n"
        "                     {configuration} {project} {account} {impersonation}\n"
        "                     {region} {zone} {adc} (the ADC type) {quota_project},\n"
        "                     the context rule of Corvel's settings that applies as\n"
        "                     {rule} (its label) {rule_color} {rule_match} (the value\n"
        "                     it matched), {auth} (\"ADC: sign in\" when the tray\n"
        "                     application's last check found that gcloud or the ADC\n"
        "                     need a new sign-in; empty while all is well), and\n"
        "                     {FIELD.source} for where each came\n"
        "                     from. A field without a value is left out with the text\n"
        "                     before it; when no field has one, the line is empty.\n"
        "                     {{ and }} are braces.\n"
        "                     Example: --format '{configuration}:{project}'\n"
        "  -h, --help         Show this help and exit\n");
}

} // namespace

int run(const QStringList &arguments)
{
    const QString commandName = QStringLiteral("corvel status");
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption format(QStringLiteral("format"), QString(),
                                    QStringLiteral("TEMPLATE"));
    // The shell integration's own: see StatusPrompt.
    QCommandLineOption prompt(QStringLiteral("prompt"), QString(), QStringLiteral("STAMP"));
    prompt.setFlags(QCommandLineOption::HiddenFromHelp);
    // The shell integration's too: the line it shows after going back from a
    // time-limited context.
    QCommandLineOption nowUses(QStringLiteral("now-uses"));
    nowUses.setFlags(QCommandLineOption::HiddenFromHelp);
    if (const auto status = CommandLine::parse(parser, commandName, arguments,
                                               {json, format, prompt, nowUses}, usage()))
        return *status;
    if (const auto status =
            CommandLine::extraArgument(commandName, parser.positionalArguments(), 0))
        return *status;
    if (parser.isSet(json) && (parser.isSet(format) || parser.isSet(prompt)))
        return CommandLine::usageError(
            commandName,
            QStringLiteral("--json and --%1 do not go together")
                .arg(parser.isSet(format) ? QStringLiteral("format") : QStringLiteral("prompt")));
    std::optional<ContextTemplate> label;
    if (parser.isSet(format) || parser.isSet(prompt)) {
        auto parsed = ContextTemplate::parse(parser.isSet(format) ? parser.value(format)
                                                                  : StatusPrompt::defaultFormat);
        if (!parsed)
            return CommandLine::usageError(commandName, parsed.error().errorDescription());
        label = std::move(*parsed);
    }

    // The error line names a file that cannot be read; the log's line about
    // it, with the reason, only with --verbose.
    if (!lcFiles().isDebugEnabled())
        QLoggingCategory::setFilterRules(QStringLiteral("corvel.files.warning=false"));
    if (parser.isSet(prompt))
        return StatusPrompt::run(parser.value(prompt), *label);
    if (parser.isSet(nowUses)) {
        const auto context = ShellContext::load(QProcessEnvironment::systemEnvironment());
        if (!context)
            return CommandLine::failure(commandName, context.error());
        CommandLine::print(QStringLiteral("this shell now uses ") +
                           ShellContext::described(*context) + u'\n');
        return 0;
    }

    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return CommandLine::failure(commandName, *problem);
    if (parser.isSet(json)) {
        // No project list here: the active project is named by its id.
        const LoadedContext loaded = ContextLoader::load(reader, {});
        if (loaded.error)
            return CommandLine::failure(commandName, loaded.error->errorDescription());
        // Corvel's own settings, for the context rules: read, never written.
        const Preferences preferences;
        const QByteArray document =
            statusJson(loaded, SettingsStore::loadContextRules(preferences));
        CommandLine::printBytes(InertText::json(document));
        // Unusable settings give no rule, and say so in one line.
        if (const auto problem = preferences.problem())
            return CommandLine::failure(commandName, *problem);
        return 0;
    }
    const bool usesAuth = label && label->uses(ContextTemplate::Field::auth);
    // {auth} compares the ADC file checked with the one in use.
    const LoadedContext loaded =
        ContextLoader::loadActive(reader, label && (label->usesADC() || usesAuth));
    if (loaded.error)
        return CommandLine::failure(commandName, loaded.error->errorDescription());
    std::optional<ContextRuleMatch> rule;
    std::optional<QString> problem;
    if (label && label->usesRules()) {
        const Preferences preferences;
        rule = StatusPrompt::ruleFor(*loaded.context, preferences);
        problem = preferences.problem();
    }
    CommandLine::print(
        (label ? label->render(*loaded.context, rule, ContextTemplate::Escaping::oneLine,
                               usesAuth ? savedCredentials(*loaded.context) : CredentialHealth{})
               : statusLine(*loaded.context)) +
        u'\n');
    if (problem)
        return CommandLine::failure(commandName, *problem);
    return 0;
}

} // namespace StatusCommand
