#include "GCloudStateManager/ContextLoader.h"

#include "Models/CodePointOrder.h"

#include <algorithm>

namespace ContextLoader {

namespace {

template <typename T> std::optional<T> firstActive(const QList<T> &items)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [](const T &item) { return item.isActive; });
    return found == items.end() ? std::nullopt : std::optional<T>(*found);
}

// An ID missing from the known list, as when no listing has arrived yet, still gives a project,
// with the ID in both leading fields.
Project activeProjectRecord(const QString &projectId, const QList<Project> &knownProjects)
{
    for (const Project &project : knownProjects) {
        if (project.id == projectId)
            return project;
    }
    return Project{projectId, projectId, std::nullopt, false, std::nullopt};
}

// gcloud's order for each property: the environment variable, then the
// active configuration's file, then the installation's file.
ResolvedProperties resolve(const ConfigProperties &environment, const ConfigProperties &file,
                           const ConfigProperties &installation)
{
    ResolvedProperties resolved;
    // The choice is made per property, so sources can mix: with project "a" in the environment and
    // project "b" plus an account in the file, the result is "a" from the environment and the
    // account from the configuration. A property set nowhere stays empty.
    for (GCloudProperty which : GCloudProperties::all) {
        if (const auto &value = environment.value(which))
            resolved.value(which) = SourcedValue{*value, ValueSource::environment};
        else if (const auto &value = file.value(which))
            resolved.value(which) = SourcedValue{*value, ValueSource::configuration};
        else if (const auto &value = installation.value(which))
            resolved.value(which) = SourcedValue{*value, ValueSource::installation};
    }
    return resolved;
}

// The parts of the context that follow from the resolved values alone.
AuthContext resolvedContext(const ActiveConfigName &active, const ResolvedProperties &resolved,
                            const ADCState &adcState, const QList<Project> &knownProjects)
{
    AuthContext context;
    if (resolved.project)
        context.activeProject = activeProjectRecord(resolved.project->value, knownProjects);
    if (resolved.impersonateServiceAccount) {
        context.impersonatedServiceAccount =
            ServiceAccount{resolved.impersonateServiceAccount->value,
                           valueOf(resolved.project).value_or(QString()), std::nullopt};
    }
    context.adcState = adcState;
    context.activeConfigurationName = active.name;
    context.properties = resolved;
    return context;
}

// The legacy properties file stands for the implicit configuration while
// gcloud would still move it into "default"; absent otherwise.
std::expected<std::optional<ConfigProperties>, AppError>
readLegacyFor(const GCloudConfigReading &reader, const ActiveConfigName &active)
{
    if (!active.isImplicit)
        return std::optional<ConfigProperties>();
    return reader.readLegacyProperties();
}

// A configuration's properties: those of the legacy file when it stands for
// the active configuration, else those of the configuration's own file.
std::expected<ConfigProperties, AppError>
fileProperties(const GCloudConfigReading &reader, const QString &activeName,
               const std::optional<ConfigProperties> &legacy, const QString &name)
{
    if (legacy && name == activeName)
        return *legacy;
    return reader.readConfigProperties(name);
}

// The properties gcloud uses now: the active configuration's file (or the
// legacy file standing for it) under the environment, over the installation.
std::expected<ResolvedProperties, AppError>
readResolved(const GCloudConfigReading &reader, const ActiveConfigName &active,
             const std::optional<ConfigProperties> &legacy)
{
    const QString &name = active.name.value;
    const auto activeFile = fileProperties(reader, name, legacy, name);
    if (!activeFile)
        return std::unexpected(activeFile.error());
    const auto installation = reader.readInstallationProperties();
    if (!installation)
        return std::unexpected(installation.error());
    return resolve(reader.readEnvironmentProperties(), *activeFile, *installation);
}

} // namespace

LoadedContext load(const GCloudConfigReading &reader, const QList<Project> &knownProjects)
{
    LoadedContext loaded;

    const auto active = reader.readActiveConfigName();
    if (!active) {
        loaded.error = active.error();
        return loaded;
    }
    const QString &activeName = active->name.value;
    // Read in one go, so that a reader that keeps them hands over its list
    // as it is: the state then shares it rather than holding a copy.
    const auto files = reader.readAllConfigurations();
    if (!files) {
        loaded.error = files.error();
        return loaded;
    }
    // With no configuration named, gcloud creates "default" on its next run
    // (from the legacy properties file while one waits to be moved).
    const bool addImplicit = active->isImplicit && !files->contains(activeName);
    const auto legacy = readLegacyFor(reader, *active);
    if (!legacy) {
        loaded.error = legacy.error();
        return loaded;
    }
    const auto resolvedRead = readResolved(reader, *active, *legacy);
    if (!resolvedRead) {
        loaded.error = resolvedRead.error();
        return loaded;
    }
    const ResolvedProperties &resolved = *resolvedRead;
    const auto adcState = reader.readADCState();
    if (!adcState) {
        loaded.error = adcState.error();
        return loaded;
    }

    ConfigurationList configurations;
    if (addImplicit || *legacy) {
        // Rare (a fresh directory, or one gcloud has not migrated yet): the
        // list is made anew with the active configuration's entry as gcloud
        // would see it.
        QStringList names;
        for (qsizetype row = 0; row < files->size(); ++row)
            names.append(files->nameAt(row));
        if (addImplicit) {
            names.append(activeName);
            CodePointOrder::sort(names);
        }
        configurations.reserve(names.size(), files->textSize());
        qsizetype next = 0;
        for (const QString &name : names) {
            if (name == activeName) {
                const auto properties = fileProperties(reader, activeName, *legacy, name);
                if (!properties) {
                    loaded.error = properties.error();
                    return loaded;
                }
                configurations.append(name, false, *properties);
                continue;
            }
            const qsizetype row = files->indexOf(name, next);
            configurations.append(*files, row);
            next = row + 1;
        }
    } else {
        configurations = *files;
    }
    configurations.setActive(activeName);
    loaded.configurations = configurations;

    const auto emails = reader.readAuthenticatedAccounts();
    if (!emails) {
        loaded.error = emails.error();
        return loaded;
    }
    const std::optional<QString> account = valueOf(resolved.account);
    QList<Account> accounts;
    accounts.reserve(emails->size());
    for (const QString &email : *emails) {
        const AccountType type = email.endsWith(serviceAccountEmailSuffix)
                                     ? AccountType::serviceAccount
                                     : AccountType::user;
        accounts.append(Account{email, account == email, type});
    }
    loaded.accounts = accounts;

    AuthContext context = resolvedContext(*active, resolved, *adcState, knownProjects);
    context.activeAccount = firstActive(accounts);
    context.activeConfiguration = configurations.active();
    loaded.context = context;
    return loaded;
}

LoadedContext loadActive(const GCloudConfigReading &reader, bool readADC)
{
    LoadedContext loaded;
    const auto active = reader.readActiveConfigName();
    if (!active) {
        loaded.error = active.error();
        return loaded;
    }
    const auto legacy = readLegacyFor(reader, *active);
    if (!legacy) {
        loaded.error = legacy.error();
        return loaded;
    }
    const auto resolved = readResolved(reader, *active, *legacy);
    if (!resolved) {
        loaded.error = resolved.error();
        return loaded;
    }
    ADCState adcState = ADCState::empty;
    if (readADC) {
        const auto read = reader.readADCState();
        if (!read) {
            loaded.error = read.error();
            return loaded;
        }
        adcState = *read;
    }
    loaded.context = resolvedContext(*active, *resolved, adcState, {});
    return loaded;
}

} // namespace ContextLoader
