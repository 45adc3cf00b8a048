#pragma once

#include "CLI/GCloudConfigReading.h"
#include "CLI/GCloudExecutor.h"
#include "GCloudStateManager/CachedConfigReader.h"
#include "GCloudStateManager/Clock.h"
#include "GCloudStateManager/FavoritesStoring.h"
#include "GCloudStateManager/FileWatching.h"
#include "GCloudStateManager/GCloudDirectoryScope.h"
#include "GCloudStateManager/ProjectCaching.h"
#include "GCloudStateManager/RecentStoring.h"
#include "GCloudStateManager/ServiceAccountStoring.h"
#include "GCloudStateManager/SettingsStoring.h"
#include "Models/ADCDrift.h"
#include "Models/Account.h"
#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/Configuration.h"
#include "Models/CredentialHealth.h"
#include "Models/ImpersonationMode.h"
#include "Models/Project.h"
#include "Models/ServiceAccount.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class CredentialHealthFile;

// The one object that holds the gcloud context the user sees and the only one
// that changes it. Views read its properties, redraw on their change signals
// (emitted only when a value really changed) and call its operations. Every
// change is made by gcloud and then read back from gcloud's files.
//
// Collaborators are not owned: the DependencyContainer (or a test) keeps them
// alive for the object's lifetime.
class AuthStateManager : public QObject {
    Q_OBJECT
public:
    AuthStateManager(GCloudExecutor &executor, const GCloudConfigReading &configReader,
                     FileWatching *fileWatcher, FavoritesStoring &favoritesStore,
                     RecentStoring &recentStore, ServiceAccountStoring &serviceAccountStore,
                     SettingsStoring &settingsStore, const Clock &clock = Clock::system(),
                     QObject *parent = nullptr);
    ~AuthStateManager() override;

    // Observable state.
    const AuthContext &currentContext() const { return m_currentContext; }
    const QList<Project> &projects() const { return m_projects; }
    const QList<Account> &accounts() const { return m_accounts; }
    const QList<Configuration> &configurations() const { return m_configurations; }
    bool isLoading() const { return m_isLoading; }
    // When the projects shown come from the list saved at an earlier run:
    // the time that list was fetched. Nothing once gcloud has answered.
    const std::optional<QDateTime> &projectsCachedAt() const { return m_projectsCachedAt; }
    // Which credentials a browser sign-in is for: gcloud's own (gcloud auth
    // login) or the ADC (with or without impersonation).
    enum class SignIn { gcloud, adc };
    // True while a browser sign-in runs (of that kind): gcloud waits until
    // the user has signed in.
    bool isSigningIn() const { return !m_signIns.isEmpty(); }
    bool isSigningIn(SignIn which) const;
    // What the banner shows: the last failure of an operation or a refresh.
    // It stays, through reloads and other operations, until the user
    // dismisses it or the operation that failed succeeds.
    const std::optional<AppError> &lastError() const { return m_lastError; }
    // The views dismiss the banner with setLastError(std::nullopt).
    void setLastError(const std::optional<AppError> &error);
    // A failure that holds for as long as Corvel runs (its own settings
    // cannot be read): the banner shows it whenever it has nothing else to
    // show, until the user dismisses it.
    void setStandingError(const std::optional<AppError> &error);
    // Whether the failure the banner shows can be tried again, and trying it:
    // the same operation with the same arguments (a failed refresh: a reload).
    bool canRetry() const { return m_lastError && m_failed && m_failed->again; }
    QCoro::Task<> retry();
    // Why the last refresh (reload(), the periodic one included) failed,
    // until one succeeds: gcloud's files could not be read, or gcloud could
    // not list the projects (also when the list from before stays shown).
    const std::optional<AppError> &lastRefreshError() const { return m_lastRefreshError; }

    // What a change notification's files mean: with a scope, a notification
    // re-reads only what changed; without one, everything. Set before startWatching().
    void setWatchScope(std::shared_ptr<const GCloudDirectoryScope> scope)
    {
        m_watchScope = std::move(scope);
    }
    // Where the project list is kept between runs; without one it is not.
    // Set before the first reload().
    void setProjectCache(ProjectCaching *projectCache) { m_projectCache = projectCache; }

    // The stores, for views that hold only the state object.
    FavoritesStoring &favoritesStore() const { return m_favoritesStore; }
    RecentStoring &recentStore() const { return m_recentStore; }
    ServiceAccountStoring &serviceAccountStore() const { return m_serviceAccountStore; }
    SettingsStoring &settingsStore() const { return m_settingsStore; }

    // Refresh: clear the error, re-read gcloud's files, then fetch the project
    // list unless the 300-second cache is fresh. At most one listing runs at
    // a time: a reload while one runs waits for its answer.
    QCoro::Task<> reload();
    // Keeping the state current while the application runs: every change
    // notification of the file watcher re-reads gcloud's files, and reload()
    // runs every settingsStore().refreshIntervalMinutes() minutes (read when
    // each wait starts). A second startWatching() changes nothing.
    void startWatching();
    // Also ends the credential checks (startCheckingCredentials() turns them on again).
    void stopWatching();

    // Switching.
    QCoro::Task<> switchProject(QString projectId);
    QCoro::Task<> switchAccount(QString account);
    // Lists the projects now, within the five minutes too. No view offers it:
    // Refresh is reload(), which keeps the cache; a switch of account and a
    // sign-in force the listing themselves.
    QCoro::Task<> forceRefreshProjects();
    QCoro::Task<> activateConfiguration(QString name);
    QCoro::Task<> createConfiguration(QString name);
    QCoro::Task<> deleteConfiguration(QString name);
    void togglePin(const QString &projectId);

    // Impersonation, ADC and tokens.
    QCoro::Task<> setImpersonation(QString email, ImpersonationMode mode);
    QCoro::Task<> clearImpersonation(ImpersonationMode mode);
    QCoro::Task<> triggerADCLogin();
    // Stops the browser sign-ins that are waiting (of that kind); they end
    // without an error.
    void cancelSignIn();
    void cancelSignIn(SignIn which);
    // The shell tells here that it has put the sign-in address gcloud printed
    // on the clipboard, for a user whose browser did not open.
    void noteSignInLinkCopied() { emit signInLinkCopied(); }
    QCoro::Task<> setQuotaProject(QString projectId);
    // Runs the command that mends the drift (ADCDrift::Fix): the quota
    // project, or an ADC sign-in with or without impersonation. A drift
    // without a fix runs nothing.
    QCoro::Task<> fixADCDrift(ADCDrift drift);
    // Fails toward the caller (an empty list is gcloud's answer that there
    // are none); lastError is untouched.
    QCoro::Task<std::expected<QList<ServiceAccount>, AppError>>
    fetchServiceAccounts(QString projectId);
    // Fails toward the caller; lastError is untouched.
    QCoro::Task<std::expected<QString, AppError>> fetchIdentityToken();
    // An identity token for the audience (none: gcloud's default one). gcloud
    // gives one for an audience only to a service account: the account in
    // use, or the one gcloud impersonates (then with its e-mail in the token).
    QCoro::Task<std::expected<QString, AppError>>
    fetchIdentityToken(std::optional<QString> audience);
    // Why gcloud would refuse an audience in the current context, in one
    // line; none when it gives one.
    std::optional<QString> audienceRefusal() const;

    // Credential health: whether gcloud's credentials and the ADC still give
    // an access token (gcloud auth print-access-token, gcloud auth
    // application-default print-access-token; the token is thrown away
    // unread). Nothing is checked until startCheckingCredentials(); from then
    // on after the context is first read, whenever the credentials in use
    // change (a switch here or in a terminal), after a sign-in, every
    // settingsStore().credentialCheckMinutes() minutes, and when
    // checkCredentialsSoon() is called (the session resumed, the network came
    // back). The state is kept in the health file, when there is one.
    const CredentialHealth &credentialHealth() const { return m_credentialHealth; }

    // The gcloud Corvel runs, as Settings and About show it: its path and
    // version (gcloud version); none until refreshGCloudInUse() has run, or
    // when gcloud cannot be found or run.
    struct GCloudInUse {
        QString path;
        std::optional<QString> version;
        bool operator==(const GCloudInUse &) const = default;
    };
    const std::optional<GCloudInUse> &gcloudInUse() const { return m_gcloudInUse; }
    QCoro::Task<> refreshGCloudInUse();
    void startCheckingCredentials();
    void setCredentialHealthFile(CredentialHealthFile *file) { m_credentialHealthFile = file; }
    // A check after a short delay; several calls within it give one check.
    void checkCredentialsSoon();
    // A check now; one asked for while another runs follows it.
    QCoro::Task<> checkCredentials();
    // The delay of checkCredentialsSoon(); tests shorten it.
    void setCredentialCheckDelay(std::chrono::milliseconds delay)
    {
        m_credentialCheckDelay = delay;
    }
    // gcloud's own browser sign-in (gcloud auth login), cancellable like the
    // ADC one; afterwards the projects and the credentials are read again.
    QCoro::Task<> triggerLogin();
    // Signs the ADC in again as they are: impersonating the same service
    // account when they did, else as the user.
    QCoro::Task<> renewADCSignIn();

    static constexpr std::chrono::seconds projectCacheTTL{300};

signals:
    void currentContextChanged();
    void projectsChanged();
    void accountsChanged();
    void configurationsChanged();
    void isLoadingChanged();
    void projectsCachedAtChanged();
    void isSigningInChanged();
    void lastErrorChanged();
    void lastRefreshErrorChanged();
    // A refresh that Corvel ran by itself (the periodic one) failed after
    // the last refresh had succeeded: the user did not ask, and may not know.
    void backgroundRefreshFailed(const AppError &error);
    // The context changed without Corvel changing it (gcloud run in a
    // terminal, a file edited), seen by the file watch or a refresh while no
    // command of Corvel's ran; previous is the context before the change.
    void contextChangedOutside(const AuthContext &previous);
    // A browser sign-in that Corvel started completed: the ADC, impersonating
    // serviceAccount when there is one.
    void signInCompleted(const std::optional<QString> &serviceAccount);
    void signInLinkCopied();
    // gcloud's own sign-in (triggerLogin) completed.
    void loginCompleted();
    void credentialHealthChanged();
    void gcloudInUseChanged();
    // A check found that credentials need a new sign-in that did not before
    // (or were not checked): which of the two need one now.
    void signInNeeded(bool cli, bool adc);

private:
    // Who may have changed what loadContext() finds: Corvel's own operation,
    // which reads back what it just changed, or anyone (a refresh, the file watch).
    enum class Reader { operation, refresh };
    // Re-reads gcloud's files (those the changes touch, the others are taken
    // as last read); never runs gcloud and never suspends. Gives the error
    // that stopped the read.
    std::optional<AppError> loadContext(Reader reader = Reader::operation,
                                        const ContextChanges &changes = ContextChanges::all());
    void filesChanged(const FileChanges &files);
    // Fetches the project list unless it is fresh; `force` fetches anyway
    // (after a switch of account), though never two at once.
    // `signedOut`: no account is in use, so gcloud's refusal is expected.
    QCoro::Task<> loadProjects(bool force = false, bool signedOut = false);
    QCoro::Task<> refresh(bool background);
    void setLastRefreshError(const std::optional<AppError> &error);
    // The options of a command that needs the network: the time limit of the settings.
    RunOptions networkRun() const;
    // Until the first listing answers, shows the list saved for this account.
    void showCachedProjects();
    // Shows a project list, pins marked; `cachedAt` when it is a saved one.
    void showProjects(QList<Project> projects, const std::optional<QDateTime> &cachedAt);
    void setProjectsCachedAt(const std::optional<QDateTime> &time);

    // The one way this object runs gcloud: a command the user's value makes
    // unsafe (GCloudCommand::refusal) fails here before anything runs.
    QCoro::Task<std::expected<GCloudResult, AppError>> run(GCloudCommand command,
                                                           RunOptions options = {});
    // Runs one command and checks its exit code, recording any failure. False
    // means stop: the step failed, or this object was destroyed meanwhile.
    // Await it in a statement of its own: g++ 12 miscompiles a co_await
    // inside an if condition (the awaiting coroutine resumes into garbage).
    // `again` is the operation the step belongs to, which Retry repeats; a
    // success of the same command takes its failure off the banner.
    using Operation = std::function<QCoro::Task<>()>;
    QCoro::Task<bool> runStep(GCloudCommand command, RunOptions options = {}, Operation again = {});
    QCoro::Task<bool> runStep(GCloudCommand command, Operation again);
    // A browser sign-in, cancellable through cancelSignIn().
    QCoro::Task<bool> runSignIn(GCloudCommand command, SignIn which, Operation again = {});
    QCoro::Task<> runConfigurationCommand(GCloudCommand command);
    // The banner's error and what failed: a command, or a refresh (no command).
    void setFailure(const AppError &error, std::optional<GCloudCommand> command, Operation again);
    struct FailedOperation {
        std::optional<GCloudCommand> command;
        Operation again;
    };
    void showError(const std::optional<AppError> &error, std::optional<FailedOperation> failed);
    // The failure shown is over: the standing error, if any, shows again.
    void clearError() { showError(std::nullopt, std::nullopt); }
    // The command worked: a failure of it leaves the banner.
    void succeeded(const GCloudCommand &command);

    // What a change cannot change: when the value just changed in gcloud's
    // files is set by an environment variable of this process, gcloud (and
    // the client libraries) in this environment keep using that. Says so in
    // one line instead of letting the change look done.
    enum class Changed { configuration, project, account, impersonation, adc };
    void reportEnvironmentOverride(Changed changed);
    void reportImpersonationOverrides(ImpersonationMode mode);

    void armRefreshTimer();
    void armCredentialTimer();
    // The credentials in use now, not yet checked: the account, the
    // impersonated service account and the ADC file.
    CredentialHealth credentialsInUse() const;
    // None when the run was cancelled (Corvel quits): nothing was learnt.
    QCoro::Task<std::optional<CredentialCheck>> checkOne(GCloudCommand command);
    void setCredentialHealth(const CredentialHealth &health);
    // The checked credentials are not those in use any more: check again.
    void checkIfCredentialsChanged();
    QCoro::Task<> periodicReload();

    void setCurrentContext(const AuthContext &context);
    void setProjects(const QList<Project> &projects);
    void setAccounts(const QList<Account> &accounts);
    void setConfigurations(const QList<Configuration> &configurations);
    void setIsLoading(bool isLoading);

    GCloudExecutor &m_executor;
    // What was last read of the reader's files, for the partial re-reads.
    CachedConfigReader m_cachedReader;
    std::shared_ptr<const GCloudDirectoryScope> m_watchScope;
    FileWatching *m_fileWatcher;
    FavoritesStoring &m_favoritesStore;
    RecentStoring &m_recentStore;
    ServiceAccountStoring &m_serviceAccountStore;
    SettingsStoring &m_settingsStore;
    const Clock &m_clock;
    ProjectCaching *m_projectCache = nullptr;
    bool m_projectCacheFailed = false;

    AuthContext m_currentContext;
    QList<Project> m_projects;
    QList<Account> m_accounts;
    QList<Configuration> m_configurations;
    bool m_isLoading = false;
    std::optional<QDateTime> m_projectsCachedAt;
    std::optional<AppError> m_lastError;
    std::optional<AppError> m_standingError;
    std::optional<FailedOperation> m_failed;
    std::optional<AppError> m_lastRefreshError;
    // The error of the last project listing, none after a successful one.
    std::optional<AppError> m_projectFetchError;
    // gcloud runs of Corvel's own under way: what the file watch sees meanwhile is theirs.
    int m_commandsRunning = 0;
    bool m_contextLoaded = false;

    std::optional<QDateTime> m_projectCacheTime;
    // The listing running now, finished when its answer has been taken in.
    std::optional<QFuture<void>> m_projectFetch;
    quint64 m_projectFetchesStarted = 0;
    struct RunningSignIn {
        SignIn which;
        std::shared_ptr<RunCancellation> cancellation;
    };
    QList<RunningSignIn> m_signIns;
    // The watch loop: a connection from the watcher's changed() to loadContext().
    QMetaObject::Connection m_watchConnection;
    QTimer m_refreshTimer;
    bool m_refreshesPeriodically = false;

    CredentialHealth m_credentialHealth;
    std::optional<GCloudInUse> m_gcloudInUse;
    CredentialHealthFile *m_credentialHealthFile = nullptr;
    bool m_checksCredentials = false;
    bool m_checkingCredentials = false;
    bool m_checkAgain = false;
    QTimer m_credentialTimer;
    QTimer m_credentialSoonTimer;
    std::chrono::milliseconds m_credentialCheckDelay = std::chrono::milliseconds(1500);
    // When a check triggered by a file change last ran: at most one such per
    // minimum spacing, should gcloud's own check touch the files it watches.
    std::optional<QDateTime> m_lastFileTriggeredCheck;
};
