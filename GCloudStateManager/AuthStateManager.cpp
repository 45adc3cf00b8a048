#include "GCloudStateManager/AuthStateManager.h"

#include "CLI/GCloudJSONParser.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/SettingsStore.h"

#include <QPointer>

#include <algorithm>

namespace {

// A run that gcloud answered with a non-zero exit is a failure too.
std::expected<GCloudResult, AppError> checked(const std::expected<GCloudResult, AppError> &run)
{
    if (run && !run->isSuccess())
        return std::unexpected(AppError::commandFailed(run->exitCode, run->stdErr));
    return run;
}

} // namespace

AuthStateManager::AuthStateManager(GCloudExecutor &executor,
                                   const GCloudConfigReading &configReader,
                                   FileWatching *fileWatcher, FavoritesStoring &favoritesStore,
                                   RecentStoring &recentStore,
                                   ServiceAccountStoring &serviceAccountStore,
                                   SettingsStoring &settingsStore, const Clock &clock,
                                   QObject *parent)
    : QObject(parent), m_executor(executor), m_configReader(configReader),
      m_fileWatcher(fileWatcher), m_favoritesStore(favoritesStore), m_recentStore(recentStore),
      m_serviceAccountStore(serviceAccountStore), m_settingsStore(settingsStore), m_clock(clock),
      m_currentContext(AuthContext::empty)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { periodicReload(); });
}

// The watcher is not stopped here: stopWatching() does that.
AuthStateManager::~AuthStateManager() = default;

// --- Observable state ---------------------------------------------------------

void AuthStateManager::setLastError(const std::optional<AppError> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void AuthStateManager::setCurrentContext(const AuthContext &context)
{
    if (m_currentContext == context)
        return;
    m_currentContext = context;
    emit currentContextChanged();
}

void AuthStateManager::setProjects(const QList<Project> &projects)
{
    if (m_projects == projects)
        return;
    m_projects = projects;
    emit projectsChanged();
}

void AuthStateManager::setAccounts(const QList<Account> &accounts)
{
    if (m_accounts == accounts)
        return;
    m_accounts = accounts;
    emit accountsChanged();
}

void AuthStateManager::setConfigurations(const QList<Configuration> &configurations)
{
    if (m_configurations == configurations)
        return;
    m_configurations = configurations;
    emit configurationsChanged();
}

void AuthStateManager::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    emit isLoadingChanged();
}

// --- Refresh -------------------------------------------------------------------

QCoro::Task<> AuthStateManager::reload()
{
    QPointer<AuthStateManager> self(this);
    setIsLoading(true);
    setLastError(std::nullopt);
    loadContext();
    co_await loadProjects();
    if (self)
        setIsLoading(false);
}

void AuthStateManager::loadContext()
{
    const LoadedContext loaded = ContextLoader::load(m_configReader, m_projects);
    // Publish whatever was read before a failure; the rest keeps its old value.
    if (loaded.configurations)
        setConfigurations(*loaded.configurations);
    if (loaded.accounts)
        setAccounts(*loaded.accounts);
    if (loaded.context)
        setCurrentContext(*loaded.context);
    if (loaded.error)
        setLastError(*loaded.error);
}

QCoro::Task<> AuthStateManager::loadProjects()
{
    if (m_projectCacheTime && m_projectCacheTime->secsTo(m_clock.now()) < projectCacheTTL.count())
        co_return;

    QPointer<AuthStateManager> self(this);
    const auto run = co_await m_executor.execute(GCloudCommand::listProjects());
    if (!self)
        co_return;
    const auto result = checked(run);
    auto parsed =
        result ? GCloudJSONParser::parseProjects(result->stdOut) : std::unexpected(result.error());
    if (!parsed) {
        // A stale list is better than none: the error shows only while there is no list.
        if (m_projects.isEmpty())
            setLastError(parsed.error());
        co_return;
    }
    const QSet<QString> pinned = m_favoritesStore.allPinned();
    for (Project &project : *parsed)
        project.isPinned = pinned.contains(project.id);
    setProjects(*parsed);
    m_projectCacheTime = m_clock.now();
}

void AuthStateManager::startWatching()
{
    if (!m_refreshesPeriodically) {
        m_refreshesPeriodically = true;
        armRefreshTimer();
    }
    if (!m_fileWatcher || m_watchConnection)
        return;
    // Each notification re-reads the files at once; loadContext() never
    // suspends, so notifications are taken one at a time.
    m_watchConnection =
        connect(m_fileWatcher, &FileWatching::changed, this, &AuthStateManager::loadContext);
    if (!m_fileWatcher->start()) {
        disconnect(m_watchConnection);
        m_watchConnection = {};
    }
}

void AuthStateManager::stopWatching()
{
    m_refreshesPeriodically = false;
    m_refreshTimer.stop();
    if (m_watchConnection) {
        disconnect(m_watchConnection);
        m_watchConnection = {};
    }
    if (m_fileWatcher)
        m_fileWatcher->stop();
}

// The interval is stored as set, unclamped; wait as the next launch would
// load it, so that a 0 or negative value never becomes a busy loop.
void AuthStateManager::armRefreshTimer()
{
    const qint64 minutes =
        SettingsStore::clampedRefreshInterval(m_settingsStore.refreshIntervalMinutes());
    m_refreshTimer.start(m_minuteLength * minutes);
}

// The next wait starts only when this reload has finished, so a slow gcloud
// never piles up reloads.
QCoro::Task<> AuthStateManager::periodicReload()
{
    QPointer<AuthStateManager> self(this);
    co_await reload();
    if (self && m_refreshesPeriodically && !m_refreshTimer.isActive())
        armRefreshTimer();
}

// --- Running commands ------------------------------------------------------------

QCoro::Task<bool> AuthStateManager::runStep(GCloudCommand command)
{
    QPointer<AuthStateManager> self(this);
    const auto run = co_await m_executor.execute(std::move(command));
    if (!self)
        co_return false;
    const auto result = checked(run);
    if (!result)
        setLastError(result.error());
    co_return result.has_value();
}

bool AuthStateManager::refuseOptionLike(const QString &what, const QString &value)
{
    // No project id, configuration name, account or service-account e-mail
    // begins with "-"; gcloud would read such a value as an option (a
    // configuration named "--help" prints the help and exits 0).
    if (!value.startsWith(QLatin1Char('-')))
        return false;
    setLastError(AppError::unknown(
        QStringLiteral("Invalid %1 \"%2\": it must not begin with \"-\"").arg(what, value)));
    return true;
}

// --- Switching -------------------------------------------------------------------

QCoro::Task<> AuthStateManager::switchProject(QString projectId)
{
    if (refuseOptionLike(QStringLiteral("project id"), projectId))
        co_return;
    const bool ok = co_await runStep(GCloudCommand::setProject(projectId));
    if (!ok)
        co_return;
    m_recentStore.recordUsage(projectId);
    loadContext();
}

QCoro::Task<> AuthStateManager::switchAccount(QString account)
{
    if (refuseOptionLike(QStringLiteral("account"), account))
        co_return;
    const bool ok = co_await runStep(GCloudCommand::setAccount(account));
    if (!ok)
        co_return;
    loadContext();
    // Another account sees other projects: fetch them however fresh the list is.
    m_projectCacheTime.reset();
    co_await loadProjects();
}

QCoro::Task<> AuthStateManager::forceRefreshProjects()
{
    m_projectCacheTime.reset();
    co_await loadProjects();
}

QCoro::Task<> AuthStateManager::runConfigurationCommand(GCloudCommand command)
{
    if (refuseOptionLike(QStringLiteral("configuration name"),
                         command.payload().value_or(QString())))
        co_return;
    const bool ok = co_await runStep(std::move(command));
    if (!ok)
        co_return;
    loadContext();
}

QCoro::Task<> AuthStateManager::activateConfiguration(QString name)
{
    return runConfigurationCommand(GCloudCommand::activateConfiguration(name));
}

QCoro::Task<> AuthStateManager::createConfiguration(QString name)
{
    return runConfigurationCommand(GCloudCommand::createConfiguration(name));
}

QCoro::Task<> AuthStateManager::deleteConfiguration(QString name)
{
    return runConfigurationCommand(GCloudCommand::deleteConfiguration(name));
}

void AuthStateManager::togglePin(const QString &projectId)
{
    if (m_favoritesStore.isPinned(projectId))
        m_favoritesStore.unpin(projectId);
    else
        m_favoritesStore.pin(projectId);

    QList<Project> updated = m_projects;
    const auto found = std::find_if(updated.begin(), updated.end(), [&](const Project &project) {
        return project.id == projectId;
    });
    if (found == updated.end())
        return;
    found->isPinned = m_favoritesStore.isPinned(projectId);
    setProjects(updated);
}

// --- Impersonation, ADC and tokens ---------------------------------------------------

QCoro::Task<> AuthStateManager::setImpersonation(QString email, ImpersonationMode mode)
{
    if (refuseOptionLike(QStringLiteral("service-account e-mail"), email))
        co_return;
    if (mode != ImpersonationMode::adcOnly) {
        const bool ok = co_await runStep(GCloudCommand::setImpersonation(email));
        if (!ok)
            co_return;
    }
    // The browser sign-in keeps this step waiting for as long as the user takes.
    if (mode != ImpersonationMode::cliOnly) {
        const bool ok = co_await runStep(GCloudCommand::adcLoginWithImpersonation(email));
        if (!ok)
            co_return;
    }
    loadContext();
}

QCoro::Task<> AuthStateManager::clearImpersonation(ImpersonationMode mode)
{
    if (mode != ImpersonationMode::adcOnly) {
        const bool ok = co_await runStep(GCloudCommand::clearImpersonation());
        if (!ok)
            co_return;
    }
    if (mode != ImpersonationMode::cliOnly) {
        QPointer<AuthStateManager> self(this);
        const auto revoked = co_await m_executor.execute(GCloudCommand::revokeADC());
        if (!self)
            co_return;
        if (!revoked) {
            setLastError(revoked.error());
            co_return;
        }
        // With both, having no ADC credentials to revoke is no reason to fail:
        // the CLI side has already been cleared.
        if (!revoked->isSuccess() && mode == ImpersonationMode::adcOnly) {
            setLastError(AppError::commandFailed(revoked->exitCode, revoked->stdErr));
            co_return;
        }
    }
    loadContext();
}

QCoro::Task<> AuthStateManager::triggerADCLogin()
{
    const bool ok = co_await runStep(GCloudCommand::applicationDefaultLogin());
    if (!ok)
        co_return;
    loadContext();
}

QCoro::Task<> AuthStateManager::setQuotaProject(QString projectId)
{
    if (refuseOptionLike(QStringLiteral("project id"), projectId))
        co_return;
    const bool ok = co_await runStep(GCloudCommand::setQuotaProject(projectId));
    if (!ok)
        co_return;
    loadContext();
}

QCoro::Task<QList<ServiceAccount>> AuthStateManager::fetchServiceAccounts(QString projectId)
{
    // Such a value would reach gcloud as an option; like any failed listing it gives nothing.
    if (projectId.startsWith(QLatin1Char('-')))
        co_return {};
    const auto result = co_await m_executor.execute(GCloudCommand::listServiceAccounts(projectId));
    if (!result || !result->isSuccess())
        co_return {};
    co_return GCloudJSONParser::parseServiceAccounts(result->stdOut, projectId)
        .value_or(QList<ServiceAccount>{});
}

QCoro::Task<std::expected<QString, AppError>> AuthStateManager::fetchIdentityToken()
{
    const auto run = co_await m_executor.execute(GCloudCommand::printIdentityToken());
    const auto result = checked(run);
    if (!result)
        co_return std::unexpected(result.error());
    co_return result->stdOut.trimmed();
}
