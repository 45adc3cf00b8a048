/*
 * Prints the local gcloud context as one line or as a JSON object. run() goes through the options,
 * loads the context once and passes it to statusLine() or statusJson(). The JSON is put together
 * by small converters that turn absent values into null, while the line goes through shown(),
 * which keeps control characters from breaking it. The exit code is 0 for success or help, 1 when
 * loading fails and 2 for an unknown option.
 */
#include "Corvel/StatusCommand.h"

#include "CLI/GCloudConfigReader.h"
#include "GCloudStateManager/ContextLoader.h"
#include "Models/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace StatusCommand {

namespace {

// An absent value becomes null rather than a missing key, so whoever reads the JSON finds the same
// keys each time.
QJsonValue optionalString(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The counterpart of valueJson(): given the same value, one fills "sources" and the other the top
// level, and both give null when it is absent.
QJsonValue sourceJson(const std::optional<SourcedValue> &value)
{
    return value ? QJsonValue(ValueSources::stringValue(value->source))
                 : QJsonValue(QJsonValue::Null);
}

QJsonValue valueJson(const std::optional<SourcedValue> &value)
{
    return value ? QJsonValue(value->value) : QJsonValue(QJsonValue::Null);
}

QJsonObject adcJson(const ADCState &state)
{
    return {
        {QStringLiteral("type"), ADCTypes::stringValue(state.type)},
        {QStringLiteral("quotaProject"), optionalString(state.quotaProject)},
        {QStringLiteral("clientEmail"), optionalString(state.clientEmail)},
        {QStringLiteral("isValid"), state.isValid},
        {QStringLiteral("path"), optionalString(state.path)},
    };
}

// The JSON key of each property, at the top level and in "sources".
QString jsonKey(GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
        return QStringLiteral("project");
    case GCloudProperty::account:
        return QStringLiteral("account");
    case GCloudProperty::region:
        return QStringLiteral("region");
    case GCloudProperty::zone:
        return QStringLiteral("zone");
    case GCloudProperty::impersonateServiceAccount:
        // Spelled "impersonated" here but "impersonate" inside each configuration; changing either
        // changes the output format.
        return QStringLiteral("impersonatedServiceAccount");
    }
    // Getting here is undefined behaviour in a release build, so a new property needs its own case
    // above.
    Q_UNREACHABLE();
    return QString();
}

// Shows the properties held by this one configuration, without sources. They can differ from the
// resolved values at the top level, for example when an environment variable sets another project.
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

QByteArray statusJson(const LoadedContext &loaded)
{
    // Context, configurations and accounts are dereferenced without a test; run() calls this only
    // after a load that reported no error.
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
    // One key serves both objects, so the origin of the top-level "project" is found under
    // "project" in "sources".
    for (GCloudProperty property : GCloudProperties::all) {
        status.insert(jsonKey(property), valueJson(context.properties.value(property)));
        sources.insert(jsonKey(property), sourceJson(context.properties.value(property)));
    }
    const ADCState &adc = context.adcState;
    // Without a credentials path there is nothing whose origin could be told, so the source is
    // null whatever adc.source holds.
    sources.insert(QStringLiteral("adc"), adc.path
                                              ? QJsonValue(ValueSources::stringValue(adc.source))
                                              : QJsonValue(QJsonValue::Null));
    // insert() stores the object as it is now, so "sources" must be complete by this point; later
    // additions to the local variable would not show up.
    status.insert(QStringLiteral("sources"), sources);
    status.insert(QStringLiteral("adc"), adcJson(adc));
    status.insert(QStringLiteral("configurations"), configurations);
    status.insert(QStringLiteral("accounts"), accounts);
    // QJsonObject sorts its keys, so the order of the insertions above has no effect on the
    // output.
    return QJsonDocument(status).toJson(QJsonDocument::Indented);
}

// A value as it fits on the line: control characters (gcloud keeps a
// newline inside a value) shown as escapes, and "(env)" after a value that
// an environment variable sets.
QString shown(const SourcedValue &value)
{
    QString text;
    // Control characters end at U+009F, so two hex digits are enough for each: a tab becomes \x09.
    // A backslash already in the value is not escaped, so the text is meant for reading and cannot
    // be decoded reliably.
    for (QChar c : value.value) {
        if (c == u'\n')
            text += QStringLiteral("\\n");
        else if (c.category() == QChar::Other_Control)
            text += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return value.isFromEnvironment() ? text + QStringLiteral(" (env)") : text;
}

// One line for prompts and status bars: "default · my-project · me@example.com".
QString statusLine(const AuthContext &context)
{
    // A placeholder stands in for an absent value, so the first three fields keep their places:
    // with only a project set the line reads "(no configuration) · my-project · (no account)".
    const auto part = [](const std::optional<SourcedValue> &value, const QString &absent) {
        return value ? shown(*value) : absent;
    };
    QStringList parts{
        part(context.activeConfigurationName, QStringLiteral("(no configuration)")),
        part(context.properties.project, QStringLiteral("(no project)")),
        part(context.properties.account, QStringLiteral("(no account)")),
    };
    // The fourth field has no placeholder; it appears only while a service account is
    // impersonated.
    if (context.properties.impersonateServiceAccount)
        parts.append(QStringLiteral("impersonating ") +
                     shown(*context.properties.impersonateServiceAccount));
    return parts.join(QStringLiteral(" · "));
}

QString usage()
{
    return QStringLiteral(
        "Usage: corvel status [--json]\n"
        "\n"
        "Prints the gcloud configuration, project and account in use (and the\n"
        "impersonated service account, when there is one) in one line, resolved as\n"
        "gcloud resolves them: CLOUDSDK_ACTIVE_CONFIG_NAME and CLOUDSDK_<SECTION>_<KEY>\n"
        "variables first, then the active configuration's file in $CLOUDSDK_CONFIG\n"
        "(or ~/.config/gcloud), then the installation's properties file. A value set\n"
        "by an environment variable is followed by \"(env)\".\n"
        "\n"
        "  --json      Print the whole local context as one JSON object; \"sources\"\n"
        "              tells for each value where it came from: \"environment\",\n"
        "              \"configuration\" or \"installation\" (null when unset), and\n"
        "              \"adc\".\"path\" the credentials file the client libraries use\n"
        "              (GOOGLE_APPLICATION_CREDENTIALS first)\n"
        "  -h, --help  Show this help\n");
}

} // namespace

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool json = false;
    // Options are taken in order, and the first help or unknown option ends the run: "--json
    // --help" prints the help and returns 0, while "--bad --help" returns 2. Nothing is loaded
    // before all of them have been accepted.
    for (const QString &argument : arguments) {
        if (argument == u"--json") {
            json = true;
        } else if (argument == u"-h" || argument == u"--help") {
            out << usage();
            return 0;
        } else {
            err << "corvel status: unknown option \"" << argument << "\"\n\n" << usage();
            return 2;
        }
    }

    // The error line below names a file that cannot be read; the log's line
    // about it, with the reason, only with --verbose.
    if (!lcFiles().isDebugEnabled())
        QLoggingCategory::setFilterRules(QStringLiteral("corvel.files.warning=false"));
    const GCloudConfigReader reader;
    // No project list here: the active project is named by its id.
    const LoadedContext loaded = ContextLoader::load(reader, {});
    if (loaded.error) {
        err << loaded.error->errorDescription() << '\n';
        return 1;
    }
    if (json) {
        // The stream has a buffer of its own that fwrite() bypasses, so it is flushed first to
        // keep the output in order.
        out.flush();
        const QByteArray document = statusJson(loaded);
        // The bytes from toJson() are UTF-8 and end with a newline, so they go out unchanged and
        // nothing is added.
        fwrite(document.constData(), 1, size_t(document.size()), stdout);
    } else {
        // The stream writes out what it still holds when it is destroyed on return, so no flush is
        // needed here.
        out << statusLine(*loaded.context) << '\n';
    }
    return 0;
}

} // namespace StatusCommand
