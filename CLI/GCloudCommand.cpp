/*
 * Turns a command value into the argument list for one gcloud run, and decides beforehand whether
 * its values may be passed at all. The kind selects everything: whether a browser is needed, what
 * the payload is called in messages, and which arguments are produced. refusal() looks at the
 * optional service account and then at the payload, using payloadDescription() both for the
 * wording and to know that there is something to check. arguments() does not consult refusal(), so
 * a caller has to ask that first. fixing() goes the other way, from an ADC drift to the command
 * that mends it.
 */
#include "CLI/GCloudCommand.h"

#include "Models/HashCombine.h"
#include "Models/InertText.h"

#include <algorithm>

// A plain comparison, not a switch: the compiler cannot point out a new sign-in kind that is left
// out here.
bool GCloudCommand::requiresBrowser() const
{
    return m_kind == Kind::adcLoginWithImpersonation || m_kind == Kind::applicationDefaultLogin ||
           m_kind == Kind::login;
}

// refusal() skips the payload of a kind that yields nullopt here, so a new kind that carries a
// value must return a name or its value goes unchecked. The switch has no default, which lets the
// compiler warn about a kind not listed.
std::optional<QString> GCloudCommand::payloadDescription() const
{
    switch (m_kind) {
    case Kind::setProject:
    case Kind::setQuotaProject:
    case Kind::listServiceAccounts:
        return QStringLiteral("project id");
    case Kind::setAccount:
        return QStringLiteral("account");
    case Kind::activateConfiguration:
    case Kind::createConfiguration:
    case Kind::deleteConfiguration:
    case Kind::getConfigProperties:
        return QStringLiteral("configuration name");
    case Kind::setImpersonation:
    case Kind::adcLoginWithImpersonation:
        return QStringLiteral("service-account e-mail");
    case Kind::printIdentityTokenForAudience:
        return QStringLiteral("audience");
    case Kind::listProjects:
    case Kind::listAccounts:
    case Kind::listConfigurations:
    case Kind::clearImpersonation:
    case Kind::revokeADC:
    case Kind::applicationDefaultLogin:
    case Kind::clearQuotaProject:
    case Kind::printIdentityToken:
    case Kind::version:
    case Kind::printAccessToken:
    case Kind::printADCAccessToken:
    case Kind::login:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

namespace {

// Line and paragraph separators count too: gcloud keeps them inside a value,
// but they end a line for our own reader of its files.
bool isControl(QChar c)
{
    // Other_Control covers tab, CR, LF and the range U+007F to U+009F; the two separators have
    // categories of their own and must be named.
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

// The value as one printable line: control characters as escapes.
QString printable(const QString &value)
{
    return InertText::oneLine(value);
}

} // namespace

namespace {

// Only the first character is tested for "-": "my-project" passes, "--help" is refused. An empty
// value passes both tests.
std::optional<AppError> refusalOf(const QString &what, const QString &value)
{
    if (value.startsWith(u'-')) {
        // Both texts go into one arg() call, so a "%1" inside the value is not taken for a
        // placeholder.
        return AppError::unknown(QStringLiteral("Invalid %1 \"%2\": it must not begin with \"-\"")
                                     .arg(what, printable(value)));
    }
    if (std::any_of(value.begin(), value.end(), isControl)) {
        return AppError::unknown(
            QStringLiteral(
                "Invalid %1 \"%2\": it must not contain a line break or other control character")
                .arg(what, printable(value)));
    }
    return std::nullopt;
}

} // namespace

std::optional<AppError> GCloudCommand::refusal() const
{
    if (m_serviceAccount) {
        if (auto refused = refusalOf(QStringLiteral("service-account e-mail"), *m_serviceAccount))
            return refused;
    }
    const auto what = payloadDescription();
    // getConfigProperties has a description but may lack a payload, hence both tests.
    if (!what || !m_payload)
        return std::nullopt;
    return refusalOf(*what, *m_payload);
}

// Has to agree with operator==: only members compared there are mixed in, so equal commands hash
// alike.
size_t qHash(const GCloudCommand &command, size_t seed)
{
    seed = qHashMulti(seed, static_cast<int>(command.kind()));
    if (command.serviceAccount())
        seed = HashCombine::add(seed, *command.serviceAccount());
    // Here the optional itself is hashed, absent or not; the other kinds add a payload only when
    // there is one.
    if (command.kind() == GCloudCommand::Kind::getConfigProperties)
        return HashCombine::add(seed, command.payload());
    return command.payload() ? HashCombine::add(seed, *command.payload()) : seed;
}

std::optional<GCloudCommand> GCloudCommand::fixing(const ADCDrift &drift)
{
    switch (drift.fix) {
    case ADCDrift::Fix::none:
        return std::nullopt;
    case ADCDrift::Fix::setQuotaProject:
        // A drift that lacks its argument gives no command, as if it had no fix.
        return drift.fixArgument ? std::optional(setQuotaProject(*drift.fixArgument))
                                 : std::nullopt;
    case ADCDrift::Fix::impersonateForADC:
        return drift.fixArgument ? std::optional(adcLoginWithImpersonation(*drift.fixArgument))
                                 : std::nullopt;
    case ADCDrift::Fix::signInForADC:
        return applicationDefaultLogin();
    }
    Q_UNREACHABLE();
    return std::nullopt;
}

namespace GCloudCommands {

QStringList arguments(const GCloudCommand &command)
{
    using Kind = GCloudCommand::Kind;
    // An absent payload becomes an empty string here, so a case where absence matters must ask
    // command.payload() itself.
    const QString payload = command.payload().value_or(QString());
    switch (command.kind()) {
    case Kind::listProjects:
        return {"projects", "list", "--format=json", "--sort-by=projectId"};
    case Kind::setProject:
        return {"config", "set", "project", payload};
    case Kind::listAccounts:
        return {"auth", "list", "--format=json"};
    case Kind::setAccount:
        return {"config", "set", "account", payload};
    case Kind::listConfigurations:
        return {"config", "configurations", "list", "--format=json"};
    case Kind::activateConfiguration:
        return {"config", "configurations", "activate", payload};
    case Kind::createConfiguration:
        return {"config", "configurations", "create", payload};
    case Kind::deleteConfiguration:
        return {"config", "configurations", "delete", payload, "--quiet"};
    case Kind::getConfigProperties:
        // Without a name the option is left out, and gcloud lists its active configuration; "dev"
        // gives "--configuration=dev".
        if (!command.payload())
            return {"config", "list", "--format=json"};
        return {"config", "list", "--configuration=" + payload, "--format=json"};
    case Kind::listServiceAccounts:
        return {"iam", "service-accounts", "list", "--project=" + payload, "--format=json"};
    case Kind::setImpersonation:
        return {"config", "set", "auth/impersonate_service_account", payload};
    case Kind::clearImpersonation:
        return {"config", "unset", "auth/impersonate_service_account"};
    case Kind::adcLoginWithImpersonation:
        return {"auth", "application-default", "login", "--impersonate-service-account=" + payload,
                "--quiet"};
    case Kind::revokeADC:
        return {"auth", "application-default", "revoke", "--quiet"};
    case Kind::applicationDefaultLogin:
        return {"auth", "application-default", "login", "--quiet"};
    case Kind::setQuotaProject:
        return {"auth", "application-default", "set-quota-project", payload};
    case Kind::clearQuotaProject:
        // The empty item stands where the project id goes; without it the subcommand would lack
        // its required argument.
        return {"auth", "application-default", "set-quota-project", QString()};
    case Kind::printIdentityToken:
        return {"auth", "print-identity-token"};
    case Kind::version:
        return {"version", "--format=json"};
    case Kind::printAccessToken:
        return {"auth", "print-access-token"};
    case Kind::printADCAccessToken:
        return {"auth", "application-default", "print-access-token"};
    case Kind::login:
        return {"auth", "login", "--quiet"};
    case Kind::printIdentityTokenForAudience:
        // With an account the list has five items, without one three.
        if (command.serviceAccount())
            return {"auth", "print-identity-token",
                    "--impersonate-service-account=" + *command.serviceAccount(),
                    "--audiences=" + payload, "--include-email"};
        return {"auth", "print-identity-token", "--audiences=" + payload};
    }
    Q_UNREACHABLE();
    return QStringList();
}

} // namespace GCloudCommands
