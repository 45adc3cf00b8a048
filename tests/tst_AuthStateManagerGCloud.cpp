// The state object on the real gcloud, the real process runner, reader and
// file watcher, in a temporary configuration directory: after each operation
// the published state matches the files gcloud wrote.
#include "support/AwaitTask.h"
#include "support/FakeStores.h"
#include "support/TempGCloudDir.h"

#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Corvel/DependencyContainer.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FileWatcher.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString robot = QStringLiteral("robot@p1.iam.gserviceaccount.com");

// Everything a running application has, on a directory of its own.
struct RealSetup {
    explicit RealSetup(const TempGCloudDir &dir)
        : executor(std::make_shared<GCloudPathResolver>(TempGCloudDir::gcloudPath())),
          reader(dir.path()),
          watcher(QStringList{dir.path()}, DependencyContainer::fileWatchDebounce),
          state(executor, reader, &watcher, favorites, recents, serviceAccounts, settings)
    {
    }

    ProcessExecutor executor;
    GCloudConfigReader reader;
    FileWatcher watcher;
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    InMemoryServiceAccountStore serviceAccounts;
    InMemorySettingsStore settings;
    AuthStateManager state;
};

QString fileText(const TempGCloudDir &dir, const QString &relative)
{
    QFile file(dir.filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// QVERIFY2 builds its message whether or not the check fails.
QString errorText(const AuthStateManager &state)
{
    return state.lastError() ? state.lastError()->errorDescription() : QString();
}

QStringList names(const QList<Configuration> &configurations)
{
    QStringList result;
    for (const Configuration &configuration : configurations)
        result.append(configuration.name +
                      (configuration.isActive ? QStringLiteral("*") : QString()));
    return result;
}

} // namespace

class tst_AuthStateManagerGCloud : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchProject();
    void createActivateAndDeleteConfigurations();
    void impersonationForTheCLI();
    void outsideChangeArrivesThroughTheWatcher();

private:
    std::unique_ptr<TempGCloudDir> m_dir;
    QStringList m_variables;
};

void tst_AuthStateManagerGCloud::init()
{
    SKIP_WITHOUT_GCLOUD();
    m_dir = std::make_unique<TempGCloudDir>();
    // The children inherit this process's environment: point gcloud here.
    const QProcessEnvironment env = m_dir->environment();
    m_variables = {"CLOUDSDK_CONFIG", "CLOUDSDK_CORE_DISABLE_PROMPTS",
                   "CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK",
                   "CLOUDSDK_CORE_DISABLE_USAGE_REPORTING"};
    for (const QString &name : m_variables)
        qputenv(name.toUtf8().constData(), env.value(name).toUtf8());
    m_dir->writeActiveConfig("default");
    m_dir->writeConfiguration(QStringLiteral("default"), "[core]\nproject = p1\n");
}

void tst_AuthStateManagerGCloud::cleanup()
{
    for (const QString &name : std::as_const(m_variables))
        qunsetenv(name.toUtf8().constData());
    m_dir.reset();
}

void tst_AuthStateManagerGCloud::switchProject()
{
    RealSetup s(*m_dir);
    awaitTask(s.state.switchProject(QStringLiteral("p2")), realGCloudLimit);

    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(fileText(*m_dir, QStringLiteral("configurations/config_default"))
                .contains(u"project = p2"));
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p2"));
    QCOMPARE(s.state.currentContext().activeConfiguration->properties.project,
             QStringLiteral("p2"));
    QCOMPARE(s.recents.recentProjectIds(), QStringList{QStringLiteral("p2")});
}

void tst_AuthStateManagerGCloud::createActivateAndDeleteConfigurations()
{
    RealSetup s(*m_dir);

    // gcloud would print its help for this name and exit 0: it is never run.
    awaitTask(s.state.createConfiguration(QStringLiteral("--help")), realGCloudLimit);
    QVERIFY2(errorText(s.state).startsWith(u"Invalid configuration name \"--help\""),
             qPrintable(errorText(s.state)));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_--help"))));
    s.state.setLastError(std::nullopt);

    // gcloud makes a new configuration the active one.
    awaitTask(s.state.createConfiguration(QStringLiteral("work")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(fileText(*m_dir, QStringLiteral("active_config")).trimmed(), QStringLiteral("work"));
    QCOMPARE(names(s.state.configurations()), (QStringList{"default", "work*"}));
    QCOMPARE(s.state.currentContext().activeConfiguration->name, QStringLiteral("work"));
    QVERIFY(!s.state.currentContext().activeProject);

    // gcloud refuses to delete the active configuration: shown, nothing changes.
    awaitTask(s.state.deleteConfiguration(QStringLiteral("work")), realGCloudLimit);
    QVERIFY(s.state.lastError() && s.state.lastError()->is<AppError::CommandFailed>());
    QVERIFY2(errorText(s.state).contains(u"is set as active"), qPrintable(errorText(s.state)));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(names(s.state.configurations()), (QStringList{"default", "work*"}));
    s.state.setLastError(std::nullopt);

    awaitTask(s.state.activateConfiguration(QStringLiteral("default")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QCOMPARE(fileText(*m_dir, QStringLiteral("active_config")).trimmed(),
             QStringLiteral("default"));
    QCOMPARE(names(s.state.configurations()), (QStringList{"default*", "work"}));
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p1"));

    awaitTask(s.state.deleteConfiguration(QStringLiteral("work")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(names(s.state.configurations()), QStringList{"default*"});
}

void tst_AuthStateManagerGCloud::impersonationForTheCLI()
{
    RealSetup s(*m_dir);
    const QString file = QStringLiteral("configurations/config_default");

    awaitTask(s.state.setImpersonation(robot, ImpersonationMode::cliOnly), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(
        fileText(*m_dir, file).contains(QStringLiteral("impersonate_service_account = ") + robot));
    QCOMPARE(s.state.currentContext().impersonatedServiceAccount,
             (ServiceAccount{robot, QStringLiteral("p1"), std::nullopt}));

    awaitTask(s.state.clearImpersonation(ImpersonationMode::cliOnly), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(!fileText(*m_dir, file).contains(u"impersonate_service_account"));
    QCOMPARE(s.state.currentContext().impersonatedServiceAccount, std::nullopt);
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p1"));
}

// gcloud run by the user in a terminal: the watcher alone brings the change.
void tst_AuthStateManagerGCloud::outsideChangeArrivesThroughTheWatcher()
{
    RealSetup s(*m_dir);
    s.state.startWatching();
    QVERIFY(s.watcher.isWatching());
    QSignalSpy loading(&s.state, &AuthStateManager::isLoadingChanged);

    QProcess gcloud;
    gcloud.setProcessEnvironment(m_dir->environment());
    gcloud.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer sinceExit;
    connect(&gcloud, &QProcess::finished, this, [&] { sinceExit.start(); });
    gcloud.start(TempGCloudDir::gcloudPath(), {"config", "set", "project", "p3"});
    QTRY_VERIFY_WITH_TIMEOUT(sinceExit.isValid(), 60000);
    QCOMPARE(gcloud.exitCode(), 0);
    QVERIFY(fileText(*m_dir, QStringLiteral("configurations/config_default"))
                .contains(u"project = p3"));

    QTRY_VERIFY_WITH_TIMEOUT(s.state.currentContext().activeProject &&
                                 s.state.currentContext().activeProject->id == u"p3",
                             1000);
    qInfo("the change reached the state %lld ms after gcloud exited", sinceExit.elapsed());
    QCOMPARE(loading.count(), 0); // no reload() ran

    // After stopWatching(), outside changes wait for the next reload().
    s.state.stopWatching();
    QCOMPARE(m_dir->gcloud({"config", "set", "project", "p4"}).exitCode, 0);
    QTest::qWait(600);
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p3"));
}

QTEST_GUILESS_MAIN(tst_AuthStateManagerGCloud)
#include "tst_AuthStateManagerGCloud.moc"
