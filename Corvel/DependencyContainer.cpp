#include "Corvel/DependencyContainer.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

DependencyContainer::DependencyContainer(const Clock &clock)
    : m_settingsStore(m_preferences),
      m_pathResolver(std::make_shared<GCloudPathResolver>(m_settingsStore.gcloudPathOverride())),
      m_browserAuthHandler(std::make_shared<AppBrowserAuthHandler>()),
      m_executor(m_pathResolver, m_browserAuthHandler),
      // The gcloud the commands run decides the installation's properties.
      m_configReader(GCloudConfigReader::Setup{.gcloudPath = m_settingsStore.gcloudPathOverride()}),
      // The ADC file may lie anywhere: its folder is watched too.
      m_watchScope(std::make_shared<GCloudDirectoryScope>(m_configReader.configDirectory(),
                                                          m_configReader.adcFileInUse())),
      m_fileWatcher(m_watchScope->watchedDirectories(), fileWatchDebounce, m_watchScope),
      m_favoritesStore(m_preferences), m_recentStore(m_preferences),
      m_serviceAccountStore(m_preferences),
      m_stateManager(m_executor, m_configReader, &m_fileWatcher, m_favoritesStore, m_recentStore,
                     m_serviceAccountStore, m_settingsStore, clock)
{
    m_stateManager.setProjectCache(&m_projectCache);
    m_stateManager.setCredentialHealthFile(&m_credentialHealthFile);
    m_stateManager.setWatchScope(m_watchScope);
    // A changed gcloud path applies at once: the next run uses it, and the
    // settings show which gcloud that is.
    QObject::connect(&m_settingsStore, &SettingsStoring::gcloudPathOverrideChanged, &m_stateManager,
                     [this] {
                         m_pathResolver->setCustomPath(m_settingsStore.gcloudPathOverride());
                         m_stateManager.refreshGCloudInUse();
                         m_stateManager.checkCredentialsSoon();
                     });
    // The popup says where the sign-in link went.
    m_browserAuthHandler->setOnCopied([this] { m_stateManager.noteSignInLinkCopied(); });
}

void DependencyContainer::start()
{
    m_stateManager.startWatching();
    m_stateManager.startCheckingCredentials();
    // True until Corvel quits: the preferences are read once.
    if (const auto problem = m_preferences.problem()) {
        m_stateManager.setStandingError(AppError::unknown(
            QCoreApplication::translate("DependencyContainer",
                                        "Corvel's settings cannot be read: %1. The "
                                        "defaults apply and changes are not saved.")
                .arg(*problem)));
    }
    // Queued, so the status item is drawn first and start() never waits for gcloud.
    QTimer::singleShot(0, &m_stateManager, [this] {
        m_stateManager.reload();
        m_stateManager.refreshGCloudInUse();
    });
}

void DependencyContainer::stop()
{
    m_stateManager.stopWatching();
    // No gcloud run outlives Corvel: those waiting on the network or the
    // browser end now, those writing gcloud's files may finish their write.
    m_executor.stopRunningChildren();
}
