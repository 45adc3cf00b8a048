#pragma once

#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Corvel/AppBrowserAuthHandler.h"
#include "Desktop/LaunchAtLogin.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/CredentialHealthFile.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/FileWatcher.h"
#include "GCloudStateManager/GCloudDirectoryScope.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/ProjectCache.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"

#include <chrono>
#include <memory>

// Builds every long-lived object once, in a fixed order, and owns them all.
// The members are declared in construction order, so they are destroyed in
// reverse: the state object goes first, before anything it refers to.
//
// The user's preferences and gcloud's directory come from the environment:
// $CORVEL_PREFERENCES_FILE (else the XDG configuration directory),
// $CLOUDSDK_CONFIG (else ~/.config/gcloud) and $XDG_CACHE_HOME (else
// ~/.cache), which keeps the last project list. The context is read as gcloud
// started in this process's environment would resolve it (CLOUDSDK_*,
// GOOGLE_APPLICATION_CREDENTIALS), read once when the application starts.
class DependencyContainer {
public:
    // The clock is the state object's (tests give one whose waits are short).
    explicit DependencyContainer(const Clock &clock = Clock::system());
    DependencyContainer(const DependencyContainer &) = delete;
    DependencyContainer &operator=(const DependencyContainer &) = delete;

    // Starts keeping the state current (the file watch and the periodic
    // refresh) and queues the first reload(); returns before that runs.
    void start();
    // Stops the file watch, the periodic refresh and the running gcloud
    // children (see ProcessExecutor::stopRunningChildren). The stores have
    // written everything already.
    void stop();

    AuthStateManager &stateManager() { return m_stateManager; }
    SettingsStore &settingsStore() { return m_settingsStore; }
    LaunchAtLogin &launchAtLogin() { return m_launchAtLogin; }
    // For diagnostics and tests.
    const GCloudConfigReader &configReader() const { return m_configReader; }
    const FileWatcher &fileWatcher() const { return m_fileWatcher; }

    static constexpr std::chrono::milliseconds fileWatchDebounce{300};

private:
    Preferences m_preferences;
    SettingsStore m_settingsStore;
    // The gcloud path override follows the settings at once. (The
    // installation properties the reader adds are still those of the
    // gcloud found at the start.)
    std::shared_ptr<GCloudPathResolver> m_pathResolver;
    std::shared_ptr<AppBrowserAuthHandler> m_browserAuthHandler;
    ProcessExecutor m_executor;
    GCloudConfigReader m_configReader;
    // Only changes to the files the reader reads wake the state object.
    std::shared_ptr<const GCloudDirectoryScope> m_watchScope;
    FileWatcher m_fileWatcher;
    FavoritesStore m_favoritesStore;
    RecentStore m_recentStore;
    ServiceAccountStore m_serviceAccountStore;
    // $XDG_CACHE_HOME/corvel/projects.json
    ProjectCache m_projectCache;
    // $XDG_CACHE_HOME/corvel/credentials.json, for corvel status.
    CredentialHealthFile m_credentialHealthFile;
    AuthStateManager m_stateManager;
    LaunchAtLogin m_launchAtLogin;
};
