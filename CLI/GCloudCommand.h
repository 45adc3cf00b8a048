#pragma once

#include "Models/ADCDrift.h"
#include "Models/AppError.h"

#include <QString>
#include <QStringList>

#include <optional>

// One run of gcloud, named as a value with the data it needs.
class GCloudCommand {
public:
    // The order is the case number used for hashing.
    enum class Kind {
        listProjects,
        setProject,
        listAccounts,
        setAccount,
        listConfigurations,
        activateConfiguration,
        createConfiguration,
        deleteConfiguration,
        getConfigProperties,
        listServiceAccounts,
        setImpersonation,
        clearImpersonation,
        adcLoginWithImpersonation,
        revokeADC,
        applicationDefaultLogin,
        setQuotaProject,
        clearQuotaProject,
        printIdentityToken,
        version,
        printAccessToken,
        printADCAccessToken,
        login,
        printIdentityTokenForAudience,
    };

    static GCloudCommand listProjects() { return GCloudCommand(Kind::listProjects); }
    static GCloudCommand setProject(const QString &projectId)
    {
        return {Kind::setProject, projectId};
    }
    static GCloudCommand listAccounts() { return GCloudCommand(Kind::listAccounts); }
    static GCloudCommand setAccount(const QString &account) { return {Kind::setAccount, account}; }
    static GCloudCommand listConfigurations() { return GCloudCommand(Kind::listConfigurations); }
    static GCloudCommand activateConfiguration(const QString &name)
    {
        return {Kind::activateConfiguration, name};
    }
    static GCloudCommand createConfiguration(const QString &name)
    {
        return {Kind::createConfiguration, name};
    }
    static GCloudCommand deleteConfiguration(const QString &name)
    {
        return {Kind::deleteConfiguration, name};
    }
    static GCloudCommand getConfigProperties(const std::optional<QString> &configuration)
    {
        return {Kind::getConfigProperties, configuration};
    }
    static GCloudCommand listServiceAccounts(const QString &project)
    {
        return {Kind::listServiceAccounts, project};
    }
    static GCloudCommand setImpersonation(const QString &serviceAccount)
    {
        return {Kind::setImpersonation, serviceAccount};
    }
    static GCloudCommand clearImpersonation() { return GCloudCommand(Kind::clearImpersonation); }
    static GCloudCommand adcLoginWithImpersonation(const QString &serviceAccount)
    {
        return {Kind::adcLoginWithImpersonation, serviceAccount};
    }
    static GCloudCommand revokeADC() { return GCloudCommand(Kind::revokeADC); }
    static GCloudCommand applicationDefaultLogin()
    {
        return GCloudCommand(Kind::applicationDefaultLogin);
    }
    static GCloudCommand setQuotaProject(const QString &projectId)
    {
        return {Kind::setQuotaProject, projectId};
    }
    static GCloudCommand clearQuotaProject() { return GCloudCommand(Kind::clearQuotaProject); }
    static GCloudCommand printIdentityToken() { return GCloudCommand(Kind::printIdentityToken); }
    static GCloudCommand version() { return GCloudCommand(Kind::version); }
    // The two credential checks: each prints a fresh access token (a secret
    // the caller throws away unread) or says why it cannot.
    static GCloudCommand printAccessToken() { return GCloudCommand(Kind::printAccessToken); }
    static GCloudCommand printADCAccessToken() { return GCloudCommand(Kind::printADCAccessToken); }
    // gcloud's own browser sign-in, for the CLI (not the ADC).
    static GCloudCommand login() { return GCloudCommand(Kind::login); }
    // An identity token whose audience is `audience`. gcloud gives one only
    // to a service account: the account itself, or the one impersonated,
    // which must then be named on the command line (gcloud reads
    // --impersonate-service-account there only, not from its properties)
    // and gets --include-email so that the token carries its e-mail.
    static GCloudCommand printIdentityToken(const QString &audience,
                                            const std::optional<QString> &impersonating)
    {
        GCloudCommand command(Kind::printIdentityTokenForAudience, audience);
        command.m_serviceAccount = impersonating;
        return command;
    }
    // The command that mends an ADC drift; none for a drift without a fix.
    static std::optional<GCloudCommand> fixing(const ADCDrift &drift);

    Kind kind() const { return m_kind; }
    // The payload of the cases that carry one; for getConfigProperties it may be absent.
    const std::optional<QString> &payload() const { return m_payload; }
    // The service account an identity token for an audience impersonates.
    const std::optional<QString> &serviceAccount() const { return m_serviceAccount; }

    // The sign-in commands, which print an OAuth URL and wait for the browser.
    bool requiresBrowser() const;

    // Every payload is a value the user typed or picked: a project id, an
    // account, a configuration name or a service-account e-mail. This names
    // it for messages; absent when the command carries none.
    std::optional<QString> payloadDescription() const;
    // Why gcloud must not be given this command, as one line; absent when it
    // may run. No valid payload begins with "-" (gcloud would read it as an
    // option: a configuration named "--help" prints the help and exits 0) or
    // holds a control character (gcloud would write a newline into its
    // configuration file as further lines).
    std::optional<AppError> refusal() const;

    bool operator==(const GCloudCommand &) const = default;

private:
    explicit GCloudCommand(Kind kind) : m_kind(kind) {}
    GCloudCommand(Kind kind, std::optional<QString> payload)
        : m_kind(kind), m_payload(std::move(payload))
    {
    }

    Kind m_kind;
    std::optional<QString> m_payload;
    std::optional<QString> m_serviceAccount;
};

size_t qHash(const GCloudCommand &command, size_t seed = 0);

namespace GCloudCommands {
// The arguments that follow the executable's path; payloads are inserted verbatim.
QStringList arguments(const GCloudCommand &command);
} // namespace GCloudCommands
