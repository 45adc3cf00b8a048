#include "Corvel/DependencyContainer.h"

#include <QTimer>

DependencyContainer::DependencyContainer()
    : m_settingsStore(m_preferences),
      m_pathResolver(std::make_shared<GCloudPathResolver>(m_settingsStore.gcloudPathOverride())),
      m_browserAuthHandler(std::make_shared<AppBrowserAuthHandler>()),
      m_executor(m_pathResolver, m_browserAuthHandler),
      // The gcloud the commands run decides the installation's properties.
      m_configReader(GCloudConfigReader::Setup{.gcloudPath = m_settingsStore.gcloudPathOverride()}),
      m_fileWatcher(QStringList{m_configReader.configDirectory()}, fileWatchDebounce),
      m_favoritesStore(m_preferences), m_recentStore(m_preferences),
      m_serviceAccountStore(m_preferences),
      m_stateManager(m_executor, m_configReader, &m_fileWatcher, m_favoritesStore, m_recentStore,
                     m_serviceAccountStore, m_settingsStore)
{
    // The popup says where the sign-in link went.
    m_browserAuthHandler->setOnCopied([this] { m_stateManager.noteSignInLinkCopied(); });
}

void DependencyContainer::start()
{
    m_stateManager.startWatching();
    // Queued, so the status item is drawn first and start() never waits for gcloud.
    QTimer::singleShot(0, &m_stateManager, [this] { m_stateManager.reload(); });
}

void DependencyContainer::stop()
{
    m_stateManager.stopWatching();
}
