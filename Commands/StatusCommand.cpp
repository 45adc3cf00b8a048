/*
 * Prints the gcloud context in one of four ways: the prompt's label with its files, the line about
 * what the shell now uses, the JSON document, or one line, plain or made from a template. run
 * settles the options first and then takes the first way that applies, each loading only what it
 * shows. The JSON path loads everything and hands it to statusJson, which writes straight into one
 * byte array through a shared JsonStreamWriter. Trouble with Corvel's settings is reported after
 * the output is printed, so the context still comes out.
 */
#include "Commands/StatusCommand.h"

#include "CLI/GCloudCommand.h"
#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/JsonStreamWriter.h"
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

#include <QLoggingCategory>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace StatusCommand {

namespace {

// The document is written as it is read, not built first: with ten thousand
// configurations it costs its bytes, not a tree of values. The members of
// each object go in the order QJsonObject keeps (sorted), the order the
// document has always had.

// An object whose members are given in any order: each is written by its
// function, sorted by key. A new member is one more entry.
using Members = std::vector<std::pair<QString, std::function<void(JsonStreamWriter &)>>>;

// Takes the list by value, to sort it in place; callers move theirs in. The functions run here and
// not when the list is built, so whatever they capture by reference must live until this returns.
// Keys have to be distinct: a repeated one would be written twice, in no settled order.
void writeMembers(JsonStreamWriter &json, Members members)
{
    // Plain string order: of the keys named in statusJson, accounts comes first, then
    // activeConfiguration, adc, auth, configurations, rule and sources, with the property keys
    // sorted in among them.
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    json.beginObject();
    for (const auto &[name, write] : members) {
        json.key(QStringView(name));
        write(json);
    }
    json.endObject();
}

// An unset value gives null and not a missing key, since the key is already written by the time
// this runs and must be followed by a value.
void writeSource(JsonStreamWriter &json, const std::optional<SourcedValue> &value)
{
    if (value)
        json.value(ValueSources::stringValue(value->source));
    else
        json.null();
}

// The same null for an unset value as in writeSource, so a key that is null at the top level is
// null in "sources" too.
void writeValue(JsonStreamWriter &json, const std::optional<SourcedValue> &value)
{
    if (value)
        json.value(value->value);
    else
        json.null();
}

// Each way the ADC disagree with gcloud's context, with the command that mends it.
void writeDrift(JsonStreamWriter &json, const AuthContext &context)
{
    // Context and ADC that agree give an empty array, not null. The keys in each object are
    // written by hand in sorted order, so a new one has to be put in its place.
    json.beginArray();
    for (const ADCDrift &drift : ADCDrift::findings(context)) {
        json.beginObject();
        json.key("adc").value(drift.adcValue);
        json.key("fix");
        // Some findings have no gcloud command that mends them; their "fix" is null.
        if (const std::optional<GCloudCommand> command = GCloudCommand::fixing(drift)) {
            json.beginObject();
            json.key("action").value(ADCDrift::fixName(drift.fix));
            json.key("command").beginArray();
            // The command is an array with the program first and one element for each argument, so
            // an argument with a space in it stays whole and a reader needs no shell quoting to
            // run it.
            json.value("gcloud");
            for (const QString &argument : GCloudCommands::arguments(*command))
                json.value(argument);
            json.endArray();
            json.endObject();
        } else {
            json.null();
        }
        json.key("gcloud").value(drift.cliValue);
        json.key("kind").value(ADCDrift::kindName(drift.kind));
        json.key("message").value(drift.message());
        json.endObject();
    }
    json.endArray();
}

void writeADC(JsonStreamWriter &json, const AuthContext &context)
{
    const ADCState &state = context.adcState;
    json.beginObject();
    json.key("clientEmail").value(state.clientEmail);
    json.key("drift");
    writeDrift(json, context);
    json.key("isValid").value(state.isValid);
    json.key("path").value(state.path);
    json.key("quotaProject").value(state.quotaProject);
    json.key("type").value(ADCTypes::stringValue(state.type));
    json.endObject();
}

// The context rule that applies, as the status item shows it; null for none.
void writeRule(JsonStreamWriter &json, const std::optional<ContextRuleMatch> &match)
{
    // Null, not an empty object, lets a reader tell "no rule applies" from a rule whose label is
    // empty.
    if (!match) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("color").value(RuleColors::stringValue(match->rule.color));
    json.key("confirm").value(match->rule.confirmSwitch);
    json.key("index").value(match->index);
    json.key("label").value(match->rule.label);
    json.key("pattern").value(match->rule.pattern);
    json.key("target").value(ContextRule::targetName(match->rule.target));
    // Seconds a shell switched into the rule's context stays there; 0: no limit.
    json.key("timeLimit").value(match->rule.timeLimitSeconds);
    json.key("value").value(match->value);
    json.endObject();
}

// The JSON key of each property, at the top level and in "sources": gcloud's
// own key, but for the impersonated account, whose key predates the others.
QString jsonKey(GCloudProperty property)
{
    // Used for both the top level and "sources", so that one property has the same key in both
    // places.
    return property == GCloudProperty::impersonateServiceAccount
               ? QStringLiteral("impersonatedServiceAccount")
               : GCloudProperties::key(property);
}

// Straight from the list's UTF-8: ten thousand configurations make no QString.
void writeConfiguration(JsonStreamWriter &json, const ConfigurationList &configurations,
                        qsizetype row)
{
    // The keys stand in sorted order by hand here, as in the other small objects: going through
    // writeMembers would build strings and functions for each row.
    json.beginObject();
    json.key("account").utf8Value(configurations.valueUtf8At(row, GCloudProperty::account));
    // Within a configuration the key is "impersonateServiceAccount", while the top level, through
    // jsonKey, says "impersonatedServiceAccount". Readers of the document depend on each as it is.
    json.key("impersonateServiceAccount")
        .utf8Value(configurations.valueUtf8At(row, GCloudProperty::impersonateServiceAccount));
    json.key("isActive").value(configurations.isActiveAt(row));
    json.key("name").utf8Value(configurations.nameUtf8At(row));
    json.key("project").utf8Value(configurations.valueUtf8At(row, GCloudProperty::project));
    json.key("region").utf8Value(configurations.valueUtf8At(row, GCloudProperty::region));
    json.key("zone").utf8Value(configurations.valueUtf8At(row, GCloudProperty::zone));
    json.endObject();
}

void writeAccount(JsonStreamWriter &json, const Account &account)
{
    json.beginObject();
    json.key("accountType").value(AccountTypes::stringValue(account.accountType));
    json.key("email").value(account.email);
    json.key("isActive").value(account.isActive);
    json.endObject();
}

// What the tray application's last credential check said about the
// credentials this shell's gcloud uses; unknown when it checked others, long
// ago, or never. Reading a small file: gcloud is not run.
CredentialHealth savedCredentials(const AuthContext &context)
{
    // The ADC path is part of the comparison, so the context must have been loaded with its ADC;
    // run asks for them whenever a template uses {auth}. The file is loaded anew on each call.
    return CredentialHealthFile::current(CredentialHealthFile().load(),
                                         valueOf(context.properties.account),
                                         valueOf(context.properties.impersonateServiceAccount),
                                         context.adcState.path, QDateTime::currentDateTimeUtc());
}

void writeCheck(JsonStreamWriter &json, const CredentialCheck &check)
{
    json.beginObject();
    json.key("checkedAt");
    // Written in UTC whatever zone the time was kept in: a check at 14:05 in a zone two hours
    // ahead ends in T12:05:00Z. Null means there is no time to give.
    if (check.checkedAt)
        json.value(check.checkedAt->toUTC().toString(Qt::ISODate));
    else
        json.null();
    json.key("state").value(CredentialStates::stringValue(check.state));
    json.endObject();
}

// Needs a load that succeeded: the context, the configurations and the accounts are dereferenced
// without a test, so the caller looks at loaded.error first. An empty rule list is fine and gives
// a null "rule".
QByteArray statusJson(const LoadedContext &loaded, const QList<ContextRule> &rules)
{
    const AuthContext &context = *loaded.context;
    // The values gcloud uses, each with where it came from in "sources".
    Members status{
        {QStringLiteral("activeConfiguration"),
         [&](JsonStreamWriter &json) { writeValue(json, context.activeConfigurationName); }},
        {QStringLiteral("sources"),
         [&](JsonStreamWriter &json) {
             // Built only when "sources" is being written. The inner functions get the same writer
             // passed on, so their output lands inside this object.
             Members sources{
                 {QStringLiteral("activeConfiguration"),
                  [&](JsonStreamWriter &json) {
                      writeSource(json, context.activeConfigurationName);
                  }},
                 {QStringLiteral("adc"),
                  [&](JsonStreamWriter &json) {
                      // Without a credentials file there is no source to tell, so the source kept
                      // in the state counts only when a path is set.
                      if (context.adcState.path)
                          json.value(ValueSources::stringValue(context.adcState.source));
                      else
                          json.null();
                  }},
             };
             // The property is captured by value because the functions run after the loop has
             // ended, when its variable is gone; the context, captured by reference, is still
             // there.
             for (GCloudProperty property : GCloudProperties::all)
                 sources.emplace_back(jsonKey(property), [&, property](JsonStreamWriter &json) {
                     writeSource(json, context.properties.value(property));
                 });
             writeMembers(json, std::move(sources));
         }},
        {QStringLiteral("adc"), [&](JsonStreamWriter &json) { writeADC(json, context); }},
        {QStringLiteral("rule"),
         [&](JsonStreamWriter &json) {
             // The first rule that matches wins, so the order of the list in the settings decides
             // between rules that overlap.
             writeRule(json, ContextRuleMatch::first(rules, RuleSubject::of(context)));
         }},
        {QStringLiteral("configurations"),
         [&](JsonStreamWriter &json) {
             json.beginArray();
             // Rows are read by number, with no object made for each, which keeps a long list
             // cheap.
             for (qsizetype row = 0; row < loaded.configurations->size(); ++row)
                 writeConfiguration(json, *loaded.configurations, row);
             json.endArray();
         }},
        {QStringLiteral("accounts"),
         [&](JsonStreamWriter &json) {
             json.beginArray();
             for (const Account &account : *loaded.accounts)
                 writeAccount(json, account);
             json.endArray();
         }},
        {QStringLiteral("auth"),
         [&](JsonStreamWriter &json) {
             // Loaded once for both halves, so "adc" and "cli" come from the same saved check even
             // if the file is replaced meanwhile.
             const CredentialHealth credentials = savedCredentials(context);
             json.beginObject();
             json.key("adc");
             writeCheck(json, credentials.adc);
             json.key("cli");
             writeCheck(json, credentials.cli);
             json.endObject();
         }},
    };
    // Each property in GCloudProperties::all gets a key here and one in "sources" with no further
    // code. A property added there needs a key that differs from the names listed above.
    for (GCloudProperty property : GCloudProperties::all)
        status.emplace_back(jsonKey(property), [&, property](JsonStreamWriter &json) {
            writeValue(json, context.properties.value(property));
        });

    // The reserve below is a guess and not a limit: ten thousand configurations reserve 1024 + 256
    // * 10000 = 2561024 bytes, and a longer document still grows as needed.
    QByteArray document;
    // About what one configuration takes, so the text grows without copies.
    document.reserve(1024 + 256 * loaded.configurations->size());
    // The writer works on document itself, so the array is complete once writeMembers returns and
    // can be handed back as it is.
    JsonStreamWriter json(document);
    writeMembers(json, std::move(status));
    return document;
}

// A value as it fits on the line, and "(env)" after a value that an
// environment variable sets.
QString shown(const SourcedValue &value)
{
    // The value is made to fit the line before the mark is added, so "(env)" stays whole behind
    // it.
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
    // --prompt and --now-uses are not described here, to match their HiddenFromHelp flag. The
    // template fields are listed by hand and have to follow those ContextTemplate knows.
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

// The options are checked completely before a gcloud file is read, so a mistake on the command
// line is reported as such even where the files are unusable.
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
    // A status from parse or extraArgument means the run is over, and it becomes the exit code;
    // only an empty result goes on.
    if (const auto status = CommandLine::parse(parser, commandName, arguments,
                                               {json, format, prompt, nowUses}, usage()))
        return *status;
    if (const auto status =
            CommandLine::extraArgument(commandName, parser.positionalArguments(), 0))
        return *status;
    // With all three options given, the message names --format.
    if (parser.isSet(json) && (parser.isSet(format) || parser.isSet(prompt)))
        return CommandLine::usageError(
            commandName,
            QStringLiteral("--json and --%1 do not go together")
                .arg(parser.isSet(format) ? QStringLiteral("format") : QStringLiteral("prompt")));
    std::optional<ContextTemplate> label;
    // --prompt takes the template from --format when both are given, and StatusPrompt's default
    // otherwise. Either way label is set for --prompt, which the call to StatusPrompt::run relies
    // on when it dereferences it.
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
    // Comes before the directory check below, because a missing gcloud directory is no failure for
    // the prompt: StatusPrompt::run answers it with an empty label.
    if (parser.isSet(prompt))
        return StatusPrompt::run(parser.value(prompt), *label);
    // Handled before --json, so it wins when both are given, and a --format next to it has no
    // effect beyond having to parse.
    if (parser.isSet(nowUses)) {
        const auto context = ShellContext::load(QProcessEnvironment::systemEnvironment());
        if (!context)
            return CommandLine::failure(commandName, context.error());
        CommandLine::print(QStringLiteral("this shell now uses ") +
                           ShellContext::described(*context) + u'\n');
        return 0;
    }

    const GCloudConfigReader reader;
    // Both remaining ways need the directory, so a problem with it is told before anything is
    // loaded and nothing is printed on standard output.
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return CommandLine::failure(commandName, *problem);
    if (parser.isSet(json)) {
        // No project list here: the active project is named by its id.
        const LoadedContext loaded = ContextLoader::load(reader, {});
        // Must come before statusJson, which dereferences the parts of the load without a test.
        if (loaded.error)
            return CommandLine::failure(commandName, loaded.error->errorDescription());
        // Corvel's own settings, for the context rules: read, never written.
        const Preferences preferences;
        // The settings are loaded here and asked for their problem only after the document is out,
        // so a reader gets the whole JSON even when the command then fails over them.
        const QByteArray document =
            statusJson(loaded, SettingsStore::loadContextRules(preferences));
        CommandLine::printBytes(InertText::json(document));
        // Unusable settings give no rule, and say so in one line.
        if (const auto problem = preferences.problem())
            return CommandLine::failure(commandName, *problem);
        return 0;
    }
    // Only a template that has {auth} makes the saved check be read; the plain line and other
    // templates skip that file.
    const bool usesAuth = label && label->uses(ContextTemplate::Field::auth);
    // {auth} compares the ADC file checked with the one in use.
    const LoadedContext loaded =
        ContextLoader::loadActive(reader, label && (label->usesADC() || usesAuth));
    if (loaded.error)
        return CommandLine::failure(commandName, loaded.error->errorDescription());
    // The rule and the problem stay empty unless the template shows a rule, so broken settings
    // cannot fail a plain `corvel status`.
    std::optional<ContextRuleMatch> rule;
    std::optional<QString> problem;
    if (label && label->usesRules()) {
        const Preferences preferences;
        rule = StatusPrompt::ruleFor(*loaded.context, preferences);
        problem = preferences.problem();
    }
    // The same rendering as the prompt's but with the oneLine escaping, since this text goes to a
    // reader and not into a shell's prompt. Without {auth} the template gets an empty
    // CredentialHealth.
    CommandLine::print(
        (label ? label->render(*loaded.context, rule, ContextTemplate::Escaping::oneLine,
                               usesAuth ? savedCredentials(*loaded.context) : CredentialHealth{})
               : statusLine(*loaded.context)) +
        u'\n');
    // The line is already printed, without a rule if none could be read; the failure only adds its
    // message and the exit code.
    if (problem)
        return CommandLine::failure(commandName, *problem);
    return 0;
}

} // namespace StatusCommand
