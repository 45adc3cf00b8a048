#include "CLI/GCloudCommand.h"

#include "Models/HashCombine.h"

bool GCloudCommand::requiresBrowser() const
{
    return m_kind == Kind::adcLoginWithImpersonation || m_kind == Kind::applicationDefaultLogin;
}

size_t qHash(const GCloudCommand &command, size_t seed)
{
    seed = qHashMulti(seed, static_cast<int>(command.kind()));
    if (command.kind() == GCloudCommand::Kind::getConfigProperties)
        return HashCombine::add(seed, command.payload());
    return command.payload() ? HashCombine::add(seed, *command.payload()) : seed;
}

namespace GCloudCommands {

QStringList arguments(const GCloudCommand &command)
{
    using Kind = GCloudCommand::Kind;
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
        return {"auth", "application-default", "set-quota-project", QString()};
    case Kind::printIdentityToken:
        return {"auth", "print-identity-token"};
    case Kind::version:
        return {"version", "--format=json"};
    }
    Q_UNREACHABLE();
    return QStringList();
}

} // namespace GCloudCommands
