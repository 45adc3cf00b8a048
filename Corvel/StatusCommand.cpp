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

QJsonValue optionalString(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject adcJson(const ADCState &state)
{
    return {
        {QStringLiteral("type"), ADCTypes::stringValue(state.type)},
        {QStringLiteral("quotaProject"), optionalString(state.quotaProject)},
        {QStringLiteral("clientEmail"), optionalString(state.clientEmail)},
        {QStringLiteral("isValid"), state.isValid},
    };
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

QByteArray statusJson(const LoadedContext &loaded)
{
    const AuthContext &context = *loaded.context;
    QJsonArray configurations;
    for (const Configuration &configuration : *loaded.configurations)
        configurations.append(configurationJson(configuration));
    QJsonArray accounts;
    for (const Account &account : *loaded.accounts)
        accounts.append(accountJson(account));

    const auto name = [](const auto &record, auto field) {
        return record ? QJsonValue((*record).*field) : QJsonValue(QJsonValue::Null);
    };
    const QJsonObject status{
        {QStringLiteral("activeConfiguration"),
         name(context.activeConfiguration, &Configuration::name)},
        {QStringLiteral("project"), name(context.activeProject, &Project::id)},
        {QStringLiteral("account"), name(context.activeAccount, &Account::email)},
        {QStringLiteral("impersonatedServiceAccount"),
         name(context.impersonatedServiceAccount, &ServiceAccount::email)},
        {QStringLiteral("adc"), adcJson(context.adcState)},
        {QStringLiteral("configurations"), configurations},
        {QStringLiteral("accounts"), accounts},
    };
    return QJsonDocument(status).toJson(QJsonDocument::Indented);
}

// One line for prompts and status bars: "default · my-project · me@example.com".
QString statusLine(const AuthContext &context)
{
    QStringList parts{
        context.activeConfiguration ? context.activeConfiguration->name
                                    : QStringLiteral("(no configuration)"),
        context.activeProject ? context.activeProject->id : QStringLiteral("(no project)"),
        context.activeAccount ? context.activeAccount->email : QStringLiteral("(no account)"),
    };
    if (context.impersonatedServiceAccount)
        parts.append(QStringLiteral("impersonating ") + context.impersonatedServiceAccount->email);
    return parts.join(QStringLiteral(" · "));
}

QString usage()
{
    return QStringLiteral(
        "Usage: corvel status [--json]\n"
        "\n"
        "Prints the active gcloud configuration, project and account (and the\n"
        "impersonated service account, when there is one) in one line, read from\n"
        "gcloud's files in $CLOUDSDK_CONFIG or ~/.config/gcloud.\n"
        "\n"
        "  --json      Print the whole local context as one JSON object\n"
        "  -h, --help  Show this help\n");
}

} // namespace

int run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    bool json = false;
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
        out.flush();
        const QByteArray document = statusJson(loaded);
        fwrite(document.constData(), 1, size_t(document.size()), stdout);
    } else {
        out << statusLine(*loaded.context) << '\n';
    }
    return 0;
}

} // namespace StatusCommand
