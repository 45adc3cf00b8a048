#include "GCloudStateManager/ContextLoader.h"

#include <algorithm>

namespace ContextLoader {

namespace {

template <typename T> std::optional<T> firstActive(const QList<T> &items)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [](const T &item) { return item.isActive; });
    return found == items.end() ? std::nullopt : std::optional<T>(*found);
}

Project activeProjectRecord(const QString &projectId, const QList<Project> &knownProjects)
{
    for (const Project &project : knownProjects) {
        if (project.id == projectId)
            return project;
    }
    return Project{projectId, projectId, std::nullopt, false, std::nullopt};
}

} // namespace

LoadedContext load(const GCloudConfigReading &reader, const QList<Project> &knownProjects)
{
    LoadedContext loaded;

    const auto activeName = reader.readActiveConfigName();
    if (!activeName) {
        loaded.error = activeName.error();
        return loaded;
    }
    const auto names = reader.readAllConfigNames();
    if (!names) {
        loaded.error = names.error();
        return loaded;
    }
    const auto activeProperties = reader.readConfigProperties(*activeName);
    if (!activeProperties) {
        loaded.error = activeProperties.error();
        return loaded;
    }
    const auto adcState = reader.readADCState();
    if (!adcState) {
        loaded.error = adcState.error();
        return loaded;
    }

    QList<Configuration> configurations;
    configurations.reserve(names->size());
    for (const QString &name : *names) {
        const auto properties = reader.readConfigProperties(name);
        if (!properties) {
            loaded.error = properties.error();
            return loaded;
        }
        configurations.append(Configuration{name, name == *activeName, *properties});
    }
    loaded.configurations = configurations;

    const auto emails = reader.readAuthenticatedAccounts();
    if (!emails) {
        loaded.error = emails.error();
        return loaded;
    }
    QList<Account> accounts;
    accounts.reserve(emails->size());
    for (const QString &email : *emails) {
        const bool isActive = activeProperties->account == email;
        const AccountType type = email.endsWith(serviceAccountEmailSuffix)
                                     ? AccountType::serviceAccount
                                     : AccountType::user;
        accounts.append(Account{email, isActive, type});
    }
    loaded.accounts = accounts;

    AuthContext context;
    if (activeProperties->project)
        context.activeProject = activeProjectRecord(*activeProperties->project, knownProjects);
    context.activeAccount = firstActive(accounts);
    context.activeConfiguration = firstActive(configurations);
    if (activeProperties->impersonateServiceAccount) {
        context.impersonatedServiceAccount =
            ServiceAccount{*activeProperties->impersonateServiceAccount,
                           activeProperties->project.value_or(QString()), std::nullopt};
    }
    context.adcState = *adcState;
    loaded.context = context;
    return loaded;
}

} // namespace ContextLoader
