#include "GCloudStateManager/AuthStateManager.h"

#include "CLI/CredentialStateClassifier.h"
#include "CLI/GCloudJSONParser.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/CredentialHealthFile.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/InertText.h"
#include "Models/Logging.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace {

// A run that gcloud answered with a non-zero exit is a failure too.
std::expected<GCloudResult, AppError> checked(const std::expected<GCloudResult, AppError> &run)
{
    if (run && !run->isSuccess())
        return std::unexpected(AppError::commandFailed(run->exitCode, run->stdErr));
    return run;
}

// Output gcloud answered with but that cannot be read: gcloud's own ERROR
// line when it wrote one (it sometimes exits 0 after one, with nothing on
// standard output), else what was wrong with the output.
AppError unreadableOutput(const GCloudResult &result, const AppError &parseError)
{
    if (Logging::errorSummary(result.stdErr).startsWith(QStringLiteral("ERROR:")))
        return AppError::commandFailed(result.exitCode, result.stdErr);
    if (result.stdOutIsInvalid)
        return AppError::parseError(QStringLiteral("the output is not valid UTF-8"));
    return parseError;
}

} // namespace

AuthStateManager::AuthStateManager(GCloudExecutor &executor,
                                   const GCloudConfigReading &configReader,
                                   FileWatching *fileWatcher, FavoritesStoring &favoritesStore,
                                   RecentStoring &recentStore,
                                   ServiceAccountStoring &serviceAccountStore,
                                   SettingsStoring &settingsStore, const Clock &clock,
                                   QObject *parent)
    : QObject(parent), m_executor(executor), m_cachedReader(configReader),
      m_fileWatcher(fileWatcher), m_favoritesStore(favoritesStore), m_recentStore(recentStore),
      m_serviceAccountStore(serviceAccountStore), m_settingsStore(settingsStore), m_clock(clock),
      m_currentContext(AuthContext::empty)
{
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { periodicReload(); });
    // (Qt's default, coarse timer: an hourly check need not wake the machine
    // at the exact millisecond. Not VeryCoarseTimer, which rounds a short
    // interval down to no wait at all.)
    m_credentialTimer.setSingleShot(true);
    connect(&m_credentialTimer, &QTimer::timeout, this, [this] { checkCredentials(); });
    m_credentialSoonTimer.setSingleShot(true);
    connect(&m_credentialSoonTimer, &QTimer::timeout, this, [this] { checkCredentials(); });
}

// The watcher is not stopped here: stopWatching() does that.
AuthStateManager::~AuthStateManager() = default;

// --- Observable state ---------------------------------------------------------

void AuthStateManager::setLastError(const std::optional<AppError> &error)
{
    // Set from outside (a dismissal) or without an operation to repeat. The
    // standing error dismissed has been read: it does not come back.
    if (!error && m_standingError && m_lastError == m_standingError)
        m_standingError.reset();
    showError(error, std::nullopt);
}

void AuthStateManager::setStandingError(const std::optional<AppError> &error)
{
    const bool showsStanding = m_lastError && m_lastError == m_standingError;
    m_standingError = error;
    // Another failure keeps the banner; the standing one shows after it.
    if (!m_lastError || showsStanding)
        clearError();
}

void AuthStateManager::showError(const std::optional<AppError> &error,
                                 std::optional<FailedOperation> failed)
{
    // With no other failure to show, what stands shows.
    const std::optional<AppError> &shown = error ? error : m_standingError;
    // Known before the banner asks whether it can be retried.
    m_failed = error ? std::move(failed) : std::nullopt;
    if (m_lastError == shown)
        return;
    m_lastError = shown;
    // Failures were logged where they happened; this is what the popup shows
    // (its first line: gcloud's advice below it is in the popup).
    if (shown)
        qCDebug(lcState).noquote()
            << "the popup shows the error:"
            << InertText::oneLine(
                   shown->errorDescription().section(u'\n', 0, 0).left(Logging::summaryLength));
    emit lastErrorChanged();
}

void AuthStateManager::setFailure(const AppError &error, std::optional<GCloudCommand> command,
                                  Operation again)
{
    showError(error, FailedOperation{std::move(command), std::move(again)});
}

void AuthStateManager::succeeded(const GCloudCommand &command)
{
    if (m_lastError && m_failed && m_failed->command == command)
        clearError();
}

QCoro::Task<> AuthStateManager::retry()
{
    if (!canRetry())
        co_return;
    const Operation again = m_failed->again;
    co_await again();
}

void AuthStateManager::setCurrentContext(const AuthContext &context)
{
    if (m_currentContext == context)
        return;
    m_currentContext = context;
    checkIfCredentialsChanged();
    if (lcState().isDebugEnabled()) {
        const auto name = [](const auto &record, auto field) {
            return record ? (*record).*field : QStringLiteral("(none)");
        };
        qCDebug(lcState).noquote()
            << "active context: configuration"
            << name(context.activeConfiguration, &Configuration::name) << "project"
            << name(context.activeProject, &Project::id) << "account"
            << name(context.activeAccount, &Account::email) << "impersonating"
            << name(context.impersonatedServiceAccount, &ServiceAccount::email);
    }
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

void AuthStateManager::setProjectsCachedAt(const std::optional<QDateTime> &time)
{
    if (m_projectsCachedAt == time)
        return;
    m_projectsCachedAt = time;
    emit projectsCachedAtChanged();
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
    return refresh(false);
}

QCoro::Task<> AuthStateManager::refresh(bool background)
{
    QPointer<AuthStateManager> self(this);
    qCDebug(lcState) << "reloading";
    setIsLoading(true);
    const std::optional<AppError> contextError = loadContext(Reader::refresh);
    showCachedProjects();
    // Without an account (a first start before any gcloud auth login) gcloud
    // has nothing to list as: its refusal is no failure to show or log. (It
    // is still asked: on Compute Engine it lists as the machine's account.)
    const bool signedOut =
        !valueOf(m_currentContext.properties.account) && m_accounts.isEmpty() && !contextError;
    co_await loadProjects(false, signedOut);
    if (!self)
        co_return;
    setIsLoading(false);
    const bool failedBefore = m_lastRefreshError.has_value();
    const std::optional<AppError> failure = contextError ? contextError : m_projectFetchError;
    // A refresh that works takes a refresh's failure off the banner, and
    // nothing else.
    if (!failure && m_lastError && m_failed && !m_failed->command)
        clearError();
    setLastRefreshError(failure);
    if (failure && background && !failedBefore)
        emit backgroundRefreshFailed(*failure);
}

void AuthStateManager::setLastRefreshError(const std::optional<AppError> &error)
{
    if (m_lastRefreshError == error)
        return;
    m_lastRefreshError = error;
    emit lastRefreshErrorChanged();
}

std::optional<AppError> AuthStateManager::loadContext(Reader reader, const ContextChanges &changes)
{
    m_cachedReader.forget(changes);
    const LoadedContext loaded = ContextLoader::load(m_cachedReader, m_projects);
    const AuthContext previous = m_currentContext;
    // Publish whatever was read before a failure; the rest keeps its old value.
    if (loaded.configurations)
        setConfigurations(*loaded.configurations);
    if (loaded.accounts)
        setAccounts(*loaded.accounts);
    if (loaded.context)
        setCurrentContext(*loaded.context);
    if (loaded.error)
        setFailure(*loaded.error, std::nullopt, [this] { return reload(); });
    // The first read finds the context, it does not see it change.
    const bool changedOutside = reader == Reader::refresh && m_commandsRunning == 0 &&
                                m_contextLoaded && m_currentContext != previous;
    m_contextLoaded = m_contextLoaded || loaded.context.has_value();
    if (changedOutside)
        emit contextChangedOutside(previous);
    return loaded.error;
}

QCoro::Task<> AuthStateManager::loadProjects(bool force, bool signedOut)
{
    QPointer<AuthStateManager> self(this);
    // A caller arriving while a listing runs takes its answer; a forced one
    // only an answer to a listing that started after it asked.
    const quint64 askedAfter = m_projectFetchesStarted;
    while (m_projectFetch) {
        const bool answersThisCall = !force || m_projectFetchesStarted > askedAfter;
        QFuture<void> running = *m_projectFetch;
        co_await running;
        if (!self || answersThisCall)
            co_return;
    }
    if (!force && m_projectCacheTime &&
        m_projectCacheTime->secsTo(m_clock.now()) < projectCacheTTL.count())
        co_return;

    QPromise<void> answered;
    answered.start();
    m_projectFetch = answered.future();
    ++m_projectFetchesStarted;
    // The list is saved for the account it was listed as, should it change meanwhile.
    const std::optional<QString> account = ProjectCaching::accountOf(m_currentContext);
    RunOptions options = networkRun();
    options.failureIsAnswer = signedOut;
    const auto outcome = co_await run(GCloudCommand::listProjects(), options);
    if (!self)
        co_return; // the promise, going away unfinished, releases the waiters
    const auto result = checked(outcome);
    auto parsed =
        result ? GCloudJSONParser::parseProjects(result->stdOut) : std::unexpected(result.error());
    if (result && !parsed)
        parsed = std::unexpected(unreadableOutput(*result, parsed.error()));
    // A failed run was logged by the executor; output it cannot read is new.
    if (result && !parsed)
        qCWarning(lcState).noquote() << InertText::oneLine(parsed.error().headline());
    if (parsed) {
        m_projectFetchError.reset();
        if (m_projectCache && account) {
            const ProjectCaching::Entry entry{
                .account = *account, .fetchedAt = m_clock.now().toUTC(), .projects = *parsed};
            // Only the next start is poorer for a failure: say so once, go on.
            const auto saved = m_projectCache->save(entry);
            if (!saved && !m_projectCacheFailed)
                qCWarning(lcState).noquote() << saved.error().errorDescription();
            m_projectCacheFailed = !saved;
        }
        showProjects(*parsed, std::nullopt);
        m_projectCacheTime = m_clock.now();
    } else if (parsed.error().is<AppError::Cancelled>()) {
        // Stopped because Corvel quits: nothing to tell.
    } else if (const auto *refused = parsed.error().as<AppError::CommandFailed>();
               signedOut && refused && refused->exitCode > 0) {
        // Not signed in, and gcloud said so: the popup offers the sign-in
        // instead. A missing gcloud or a hang is still told.
        m_projectFetchError.reset();
    } else {
        m_projectFetchError = parsed.error();
        // A stale list is better than none: an error shows only while there
        // is no list, or when gcloud hung and the user waited for nothing.
        if (m_projects.isEmpty() || parsed.error().is<AppError::TimedOut>())
            setFailure(parsed.error(), std::nullopt, [this] { return reload(); });
    }
    m_projectFetch.reset();
    answered.finish();
}

void AuthStateManager::showCachedProjects()
{
    // Only before any list: once gcloud has answered, or a list shows, the
    // saved one has nothing to add.
    if (!m_projectCache || !m_projects.isEmpty() || m_projectCacheTime)
        return;
    const std::optional<QString> account = ProjectCaching::accountOf(m_currentContext);
    if (!account)
        return;
    auto cached = m_projectCache->load(*account);
    if (!cached || cached->projects.isEmpty())
        return;
    showProjects(cached->projects, cached->fetchedAt);
    // The active project now has its full record in the list: the context is
    // built again from the files as just read.
    loadContext(Reader::operation, ContextChanges{});
}

void AuthStateManager::showProjects(QList<Project> projects,
                                    const std::optional<QDateTime> &cachedAt)
{
    const QSet<QString> pinned = m_favoritesStore.allPinned();
    for (Project &project : projects)
        project.isPinned = pinned.contains(project.id);
    setProjects(projects);
    setProjectsCachedAt(cachedAt);
}

RunOptions AuthStateManager::networkRun() const
{
    // Stored as set, unclamped: wait as the next launch would load it.
    const qint64 seconds =
        SettingsStore::gcloudTimeLimit.clamped(m_settingsStore.gcloudTimeLimitSeconds());
    return RunOptions{.timeLimit = std::chrono::seconds(seconds), .cancellation = nullptr};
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
        connect(m_fileWatcher, &FileWatching::changed, this, &AuthStateManager::filesChanged);
    if (!m_fileWatcher->start()) {
        qCWarning(lcState)
            << "cannot watch gcloud's configuration folder: changes made with gcloud "
               "elsewhere show only at the next reload";
        disconnect(m_watchConnection);
        m_watchConnection = {};
    }
}

void AuthStateManager::filesChanged(const FileChanges &files)
{
    const ContextChanges changes =
        m_watchScope ? m_watchScope->contextChanges(files) : ContextChanges::all();
    if (changes.isEmpty())
        return;
    loadContext(Reader::refresh, changes);
    // A sign-in made in a terminal rewrites the credentials without changing
    // who is signed in: look again, though not more than once a minute.
    if (m_checksCredentials && m_credentialHealth.needsSignIn() && !m_checkingCredentials) {
        const QDateTime now = m_clock.now();
        if (!m_lastFileTriggeredCheck || m_lastFileTriggeredCheck->secsTo(now) >= 60) {
            m_lastFileTriggeredCheck = now;
            checkCredentialsSoon();
        }
    }
}

void AuthStateManager::stopWatching()
{
    m_refreshesPeriodically = false;
    m_refreshTimer.stop();
    // The checks end with the watching (at quit).
    m_checksCredentials = false;
    m_credentialTimer.stop();
    m_credentialSoonTimer.stop();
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
        SettingsStore::refreshInterval.clamped(m_settingsStore.refreshIntervalMinutes());
    m_refreshTimer.start(m_clock.lengthOfWait(std::chrono::minutes(minutes)));
}

// The next wait starts only when this reload has finished, so a slow gcloud
// never piles up reloads.
QCoro::Task<> AuthStateManager::periodicReload()
{
    QPointer<AuthStateManager> self(this);
    co_await refresh(true);
    if (self && m_refreshesPeriodically && !m_refreshTimer.isActive())
        armRefreshTimer();
}

// --- Running commands ------------------------------------------------------------

QCoro::Task<std::expected<GCloudResult, AppError>> AuthStateManager::run(GCloudCommand command,
                                                                         RunOptions options)
{
    if (const auto refusal = command.refusal())
        co_return std::unexpected(*refusal);
    QPointer<AuthStateManager> self(this);
    ++m_commandsRunning;
    auto result = co_await m_executor.execute(std::move(command), std::move(options));
    if (self)
        --m_commandsRunning;
    co_return result;
}

QCoro::Task<bool> AuthStateManager::runStep(GCloudCommand command, RunOptions options,
                                            Operation again)
{
    QPointer<AuthStateManager> self(this);
    const GCloudCommand ran = command;
    const auto outcome = co_await run(std::move(command), std::move(options));
    if (!self)
        co_return false;
    const auto result = checked(outcome);
    // A run the user cancelled is no error to show.
    if (!result && !result.error().is<AppError::Cancelled>())
        setFailure(result.error(), ran, std::move(again));
    else if (result)
        succeeded(ran);
    co_return result.has_value();
}

QCoro::Task<bool> AuthStateManager::runStep(GCloudCommand command, Operation again)
{
    // Not a coroutine: its options are no temporary of a co_await expression.
    return runStep(std::move(command), RunOptions{}, std::move(again));
}

bool AuthStateManager::isSigningIn(SignIn which) const
{
    return std::any_of(m_signIns.begin(), m_signIns.end(),
                       [which](const RunningSignIn &signIn) { return signIn.which == which; });
}

QCoro::Task<bool> AuthStateManager::runSignIn(GCloudCommand command, SignIn which, Operation again)
{
    QPointer<AuthStateManager> self(this);
    const auto cancellation = std::make_shared<RunCancellation>();
    const bool wasSigningIn = isSigningIn(which);
    m_signIns.append(RunningSignIn{which, cancellation});
    if (!wasSigningIn)
        emit isSigningInChanged();
    const RunOptions options{.timeLimit = std::nullopt, .cancellation = cancellation};
    const bool ok = co_await runStep(std::move(command), options, std::move(again));
    if (!self)
        co_return false;
    m_signIns.removeIf([&cancellation](const RunningSignIn &signIn) {
        return signIn.cancellation == cancellation;
    });
    if (!isSigningIn(which))
        emit isSigningInChanged();
    co_return ok;
}

void AuthStateManager::cancelSignIn()
{
    // Copied: a cancelled run may finish, and leave the list, at once.
    const auto signIns = m_signIns;
    for (const RunningSignIn &signIn : signIns)
        signIn.cancellation->cancel();
}

void AuthStateManager::cancelSignIn(SignIn which)
{
    const auto signIns = m_signIns;
    for (const RunningSignIn &signIn : signIns) {
        if (signIn.which == which)
            signIn.cancellation->cancel();
    }
}

void AuthStateManager::reportEnvironmentOverride(Changed changed)
{
    const AuthContext &context = m_currentContext;
    const auto report = [this](const QString &uses, const std::optional<SourcedValue> &value,
                               const QString &variable) {
        if (!value || !value->isFromEnvironment())
            return;
        setLastError(AppError::unknown(
            QStringLiteral("gcloud in Corvel's environment keeps %1 \"%2\": %3 is set")
                .arg(uses, value->value, variable)));
    };
    switch (changed) {
    case Changed::configuration:
        report(QStringLiteral("using configuration"), context.activeConfigurationName,
               AuthContext::activeConfigurationVariable);
        return;
    case Changed::project:
        report(QStringLiteral("using project"), context.properties.project,
               GCloudProperties::environmentVariable(GCloudProperty::project));
        return;
    case Changed::account:
        report(QStringLiteral("using account"), context.properties.account,
               GCloudProperties::environmentVariable(GCloudProperty::account));
        return;
    case Changed::impersonation:
        report(QStringLiteral("impersonating"), context.properties.impersonateServiceAccount,
               GCloudProperties::environmentVariable(GCloudProperty::impersonateServiceAccount));
        return;
    case Changed::adc:
        if (context.adcState.source == ValueSource::environment && context.adcState.path) {
            setLastError(AppError::unknown(
                tr("Client libraries in Corvel's environment keep using \"%1\": %2 is set")
                    .arg(*context.adcState.path, ADCState::environmentVariable)));
        }
        return;
    }
}

// --- Switching -------------------------------------------------------------------

QCoro::Task<> AuthStateManager::switchProject(QString projectId)
{
    // Named: g++ 12 destroys a lambda built inside a co_await twice.
    const Operation again = [this, projectId] { return switchProject(projectId); };
    const bool ok = co_await runStep(GCloudCommand::setProject(projectId), again);
    if (!ok)
        co_return;
    m_recentStore.recordUsage(projectId);
    loadContext();
    reportEnvironmentOverride(Changed::project);
}

QCoro::Task<> AuthStateManager::switchAccount(QString account)
{
    const Operation again = [this, account] { return switchAccount(account); };
    const bool ok = co_await runStep(GCloudCommand::setAccount(account), again);
    if (!ok)
        co_return;
    loadContext();
    reportEnvironmentOverride(Changed::account);
    // Another account sees other projects: fetch them however fresh the list is.
    m_projectCacheTime.reset();
    co_await loadProjects(true);
}

QCoro::Task<> AuthStateManager::forceRefreshProjects()
{
    m_projectCacheTime.reset();
    co_await loadProjects(true);
}

QCoro::Task<> AuthStateManager::runConfigurationCommand(GCloudCommand command)
{
    // Creating a configuration activates it too.
    const bool activates = command.kind() != GCloudCommand::Kind::deleteConfiguration;
    const Operation again = [this, command] { return runConfigurationCommand(command); };
    const bool ok = co_await runStep(std::move(command), again);
    if (!ok)
        co_return;
    loadContext();
    if (activates)
        reportEnvironmentOverride(Changed::configuration);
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

void AuthStateManager::reportImpersonationOverrides(ImpersonationMode mode)
{
    if (mode != ImpersonationMode::adcOnly)
        reportEnvironmentOverride(Changed::impersonation);
    if (mode != ImpersonationMode::cliOnly)
        reportEnvironmentOverride(Changed::adc);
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
    const Operation again = [this, email, mode] { return setImpersonation(email, mode); };
    if (mode != ImpersonationMode::adcOnly) {
        const bool ok = co_await runStep(GCloudCommand::setImpersonation(email), again);
        if (!ok)
            co_return;
    }
    // The browser sign-in keeps this step waiting for as long as the user
    // takes, or until cancelSignIn().
    if (mode != ImpersonationMode::cliOnly) {
        const bool ok =
            co_await runSignIn(GCloudCommand::adcLoginWithImpersonation(email), SignIn::adc, again);
        if (!ok)
            co_return;
    }
    loadContext();
    reportImpersonationOverrides(mode);
    if (mode != ImpersonationMode::cliOnly) {
        emit signInCompleted(email);
        checkCredentialsSoon();
    }
}

QCoro::Task<> AuthStateManager::clearImpersonation(ImpersonationMode mode)
{
    const Operation again = [this, mode] { return clearImpersonation(mode); };
    if (mode != ImpersonationMode::adcOnly) {
        const bool ok = co_await runStep(GCloudCommand::clearImpersonation(), again);
        if (!ok)
            co_return;
    }
    if (mode != ImpersonationMode::cliOnly) {
        QPointer<AuthStateManager> self(this);
        const auto revoked = co_await run(GCloudCommand::revokeADC());
        if (!self)
            co_return;
        if (!revoked) {
            setFailure(revoked.error(), GCloudCommand::revokeADC(), again);
            co_return;
        }
        // With both, having no ADC credentials to revoke is no reason to fail:
        // the CLI side has already been cleared.
        if (!revoked->isSuccess() && mode == ImpersonationMode::adcOnly) {
            setFailure(AppError::commandFailed(revoked->exitCode, revoked->stdErr),
                       GCloudCommand::revokeADC(), again);
            co_return;
        }
        if (revoked->isSuccess())
            succeeded(GCloudCommand::revokeADC());
    }
    loadContext();
    reportImpersonationOverrides(mode);
}

QCoro::Task<> AuthStateManager::triggerADCLogin()
{
    const Operation again = [this] { return triggerADCLogin(); };
    const bool ok =
        co_await runSignIn(GCloudCommand::applicationDefaultLogin(), SignIn::adc, again);
    if (!ok)
        co_return;
    loadContext();
    reportEnvironmentOverride(Changed::adc);
    emit signInCompleted(std::nullopt);
    // New credentials in the same file: the context need not change.
    checkCredentialsSoon();
}

QCoro::Task<> AuthStateManager::setQuotaProject(QString projectId)
{
    const RunOptions options = networkRun();
    const Operation again = [this, projectId] { return setQuotaProject(projectId); };
    const bool ok = co_await runStep(GCloudCommand::setQuotaProject(projectId), options, again);
    if (!ok)
        co_return;
    loadContext();
    reportEnvironmentOverride(Changed::adc);
}

QCoro::Task<> AuthStateManager::fixADCDrift(ADCDrift drift)
{
    switch (drift.fix) {
    case ADCDrift::Fix::none:
        co_return;
    case ADCDrift::Fix::setQuotaProject:
        if (drift.fixArgument)
            co_await setQuotaProject(*drift.fixArgument);
        co_return;
    case ADCDrift::Fix::impersonateForADC:
        if (drift.fixArgument)
            co_await setImpersonation(*drift.fixArgument, ImpersonationMode::adcOnly);
        co_return;
    case ADCDrift::Fix::signInForADC:
        co_await triggerADCLogin();
        co_return;
    }
}

QCoro::Task<std::expected<QList<ServiceAccount>, AppError>>
AuthStateManager::fetchServiceAccounts(QString projectId)
{
    const RunOptions options = networkRun();
    const auto outcome = co_await run(GCloudCommand::listServiceAccounts(projectId), options);
    const auto result = checked(outcome);
    if (!result)
        co_return std::unexpected(result.error());
    auto parsed = GCloudJSONParser::parseServiceAccounts(result->stdOut, projectId);
    if (!parsed)
        co_return std::unexpected(unreadableOutput(*result, parsed.error()));
    co_return *parsed;
}

QCoro::Task<std::expected<QString, AppError>> AuthStateManager::fetchIdentityToken()
{
    const RunOptions options = networkRun();
    const auto outcome = co_await run(GCloudCommand::printIdentityToken(), options);
    const auto result = checked(outcome);
    if (!result)
        co_return std::unexpected(result.error());
    const QString token = result->stdOut.trimmed();
    // Nothing to copy is no success, whatever the exit status said.
    if (token.isEmpty())
        co_return std::unexpected(unreadableOutput(
            *result, AppError::parseError(result->stdOutIsInvalid
                                              ? QStringLiteral("the output is not valid UTF-8")
                                              : QStringLiteral("the output is empty"))));
    co_return token;
}

std::optional<QString> AuthStateManager::audienceRefusal() const
{
    const std::optional<QString> account = valueOf(m_currentContext.properties.account);
    if (!account)
        return tr("Not signed in to gcloud");
    if (valueOf(m_currentContext.properties.impersonateServiceAccount) ||
        account->endsWith(ContextLoader::serviceAccountEmailSuffix))
        return std::nullopt;
    return tr("gcloud gives tokens for an audience to service accounts only: impersonate one, or "
              "sign in as one");
}

QCoro::Task<std::expected<QString, AppError>>
AuthStateManager::fetchIdentityToken(std::optional<QString> audience)
{
    if (!audience || audience->trimmed().isEmpty()) {
        auto token = co_await fetchIdentityToken();
        co_return token;
    }
    if (const auto refused = audienceRefusal())
        co_return std::unexpected(AppError::unknown(*refused));
    const std::optional<QString> impersonating =
        valueOf(m_currentContext.properties.impersonateServiceAccount);
    const RunOptions options = networkRun();
    const auto outcome = co_await run(
        GCloudCommand::printIdentityToken(audience->trimmed(), impersonating), options);
    const auto result = checked(outcome);
    if (!result)
        co_return std::unexpected(result.error());
    co_return result->stdOut.trimmed();
}

// --- Credential health ---------------------------------------------------------------

CredentialHealth AuthStateManager::credentialsInUse() const
{
    const AuthContext &context = m_currentContext;
    return CredentialHealth{
        .account = valueOf(context.properties.account),
        .impersonatedServiceAccount = valueOf(context.properties.impersonateServiceAccount),
        .adcPath = context.adcState.path,
    };
}

void AuthStateManager::startCheckingCredentials()
{
    if (m_checksCredentials)
        return;
    m_checksCredentials = true;
    // Once the context has been read; before that the first load asks.
    if (m_contextLoaded)
        checkCredentialsSoon();
}

void AuthStateManager::checkCredentialsSoon()
{
    if (!m_checksCredentials)
        return;
    m_credentialSoonTimer.start(m_credentialCheckDelay);
}

void AuthStateManager::checkIfCredentialsChanged()
{
    const CredentialHealth now = credentialsInUse();
    const CredentialHealth &checked = m_credentialHealth;
    if (checked.account == now.account &&
        checked.impersonatedServiceAccount == now.impersonatedServiceAccount &&
        checked.adcPath == now.adcPath && checked.cli.checkedAt)
        return;
    // Until the check answers, nothing is known about the new ones.
    if (checked.account != now.account ||
        checked.impersonatedServiceAccount != now.impersonatedServiceAccount ||
        checked.adcPath != now.adcPath)
        setCredentialHealth(now);
    checkCredentialsSoon();
}

void AuthStateManager::armCredentialTimer()
{
    if (!m_checksCredentials)
        return;
    const qint64 minutes =
        SettingsStore::credentialCheck.clamped(m_settingsStore.credentialCheckMinutes());
    m_credentialTimer.start(m_clock.lengthOfWait(std::chrono::minutes(minutes)));
}

void AuthStateManager::setCredentialHealth(const CredentialHealth &health)
{
    if (m_credentialHealth == health)
        return;
    m_credentialHealth = health;
    emit credentialHealthChanged();
}

QCoro::Task<std::optional<CredentialCheck>> AuthStateManager::checkOne(GCloudCommand command)
{
    RunOptions options = networkRun();
    // The token is a secret and proves nothing more than the exit status.
    options.discardsOutput = true;
    options.failureIsAnswer = true;
    const auto outcome = co_await run(std::move(command), options);
    if (!outcome && outcome.error().is<AppError::Cancelled>())
        co_return std::nullopt;
    co_return CredentialStateClassifier::check(outcome, m_clock.now().toUTC());
}

QCoro::Task<> AuthStateManager::checkCredentials()
{
    if (!m_checksCredentials)
        co_return;
    if (m_checkingCredentials) {
        m_checkAgain = true;
        co_return;
    }
    QPointer<AuthStateManager> self(this);
    m_checkingCredentials = true;
    m_credentialSoonTimer.stop();
    m_credentialTimer.stop();
    do {
        m_checkAgain = false;
        const CredentialHealth before = m_credentialHealth;
        CredentialHealth health = credentialsInUse();
        const ADCState adc = m_currentContext.adcState;
        const QDateTime now = m_clock.now().toUTC();

        if (!health.account) {
            health.cli = CredentialCheck{.state = CredentialState::none, .checkedAt = now};
        } else {
            const std::optional<CredentialCheck> cli =
                co_await checkOne(GCloudCommand::printAccessToken());
            if (!self)
                co_return;
            if (!cli)
                break;
            health.cli = *cli;
        }
        if (adc.source == ValueSource::environment) {
            // gcloud is run without GOOGLE_APPLICATION_CREDENTIALS: it would
            // check its own file, not the one the libraries use.
            health.adc = CredentialCheck{.state = CredentialState::unknown, .checkedAt = now};
        } else if (!adc.path) {
            health.adc = CredentialCheck{.state = CredentialState::none, .checkedAt = now};
        } else {
            const std::optional<CredentialCheck> checked =
                co_await checkOne(GCloudCommand::printADCAccessToken());
            if (!self)
                co_return;
            if (!checked)
                break;
            health.adc = *checked;
        }
        // Switched while gcloud ran: what was checked is not what is in use.
        const CredentialHealth inUse = credentialsInUse();
        if (inUse.account != health.account ||
            inUse.impersonatedServiceAccount != health.impersonatedServiceAccount ||
            inUse.adcPath != health.adcPath)
            m_checkAgain = true;

        setCredentialHealth(health);
        if (lcState().isDebugEnabled())
            qCDebug(lcState).noquote()
                << "credentials: gcloud" << CredentialStates::stringValue(health.cli.state) << "ADC"
                << CredentialStates::stringValue(health.adc.state);
        if (m_credentialHealthFile) {
            const qint64 minutes =
                SettingsStore::credentialCheck.clamped(m_settingsStore.credentialCheckMinutes());
            // Two intervals: one check may come late (a suspended machine).
            const CredentialHealthFile::Saved saved{
                .health = health, .staleAfter = now.addSecs(minutes * 60 * 2 + 300)};
            const auto written = m_credentialHealthFile->save(saved);
            if (!written)
                qCWarning(lcState).noquote() << written.error().errorDescription();
        }
        const bool cliTurned = health.cli.state == CredentialState::needsSignIn &&
                               before.cli.state != CredentialState::needsSignIn;
        const bool adcTurned = health.adc.state == CredentialState::needsSignIn &&
                               before.adc.state != CredentialState::needsSignIn;
        if (cliTurned || adcTurned)
            emit signInNeeded(health.cli.state == CredentialState::needsSignIn,
                              health.adc.state == CredentialState::needsSignIn);
    } while (m_checkAgain);
    m_checkingCredentials = false;
    armCredentialTimer();
}

QCoro::Task<> AuthStateManager::triggerLogin()
{
    QPointer<AuthStateManager> self(this);
    const bool ok = co_await runSignIn(GCloudCommand::login(), SignIn::gcloud);
    if (!ok || !self)
        co_return;
    loadContext();
    reportEnvironmentOverride(Changed::account);
    emit loginCompleted();
    co_await checkCredentials();
    if (!self)
        co_return;
    // The account may be another one, with other projects.
    m_projectCacheTime.reset();
    co_await loadProjects(true);
}

QCoro::Task<> AuthStateManager::renewADCSignIn()
{
    const ADCState &adc = m_currentContext.adcState;
    const std::optional<QString> impersonated =
        adc.type == ADCType::impersonatedServiceAccount ? adc.clientEmail : std::nullopt;
    if (impersonated) {
        co_await setImpersonation(*impersonated, ImpersonationMode::adcOnly);
        co_return;
    }
    co_await triggerADCLogin();
}

QCoro::Task<> AuthStateManager::refreshGCloudInUse()
{
    QPointer<AuthStateManager> self(this);
    const auto outcome = co_await run(GCloudCommand::version(), networkRun());
    if (!self)
        co_return;
    std::optional<GCloudInUse> found;
    if (outcome) {
        // {"Google Cloud SDK": "528.0.0", "alpha": ..., ...}
        const QJsonObject versions = QJsonDocument::fromJson(outcome->stdOut.toUtf8()).object();
        const QString version = versions.value(QStringLiteral("Google Cloud SDK")).toString();
        if (const auto program = m_executor.programInUse())
            found =
                GCloudInUse{.path = *program,
                            .version = version.isEmpty() ? std::nullopt : std::optional(version)};
    }
    if (found == m_gcloudInUse)
        co_return;
    m_gcloudInUse = found;
    emit gcloudInUseChanged();
}
