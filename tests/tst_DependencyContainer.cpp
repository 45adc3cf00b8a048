// The wiring: what the container builds from the environment and the stored
// settings, and what start() and stop() do.
#include "support/AwaitTask.h"
#include "support/TempGCloudDir.h"
#include "support/TempPreferences.h"
#include "support/UnusableFile.h"

#include "Corvel/DependencyContainer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString fakeGCloud = QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud");
// The fake prints this whatever it is asked, so the identity token tests compare against a project
// list.
const QString projectList = QStringLiteral(R"([{"projectId": "p1", "name": "Project One"}])");

// Gives one entry per run of the fake, its arguments joined by tabs. A file that cannot be opened
// counts as no runs, which is the normal state before the first one.
QStringList recordedRuns(const QString &recordFile)
{
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_DependencyContainer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aChangedGCloudPathAppliesAtOnce();
    void withoutAStoredPathTheFakeIsNotUsed();
    void watchesTheReadersDirectory();
    void startReturnsBeforeTheFirstReload();
    void stopEndsTheRunningChildren();
    void anADCFileElsewhereIsFollowed();
    void anUnusableSettingsFileIsOneLineAtOnce_data();
    void anUnusableSettingsFileIsOneLineAtOnce();
    void theSettingsLineStaysUntilDismissed();

private:
    // Held by pointer so that init() can make fresh ones for every test and cleanup() can remove
    // them.
    std::unique_ptr<TempGCloudDir> m_gcloudDir;
    std::unique_ptr<TempPreferences> m_preferences;
    QString m_recordFile;
};

void tst_DependencyContainer::init()
{
    m_gcloudDir = std::make_unique<TempGCloudDir>();
    m_gcloudDir->writeActiveConfig("default");
    m_gcloudDir->writeConfiguration(QStringLiteral("default"), "[core]\nproject = p1\n");
    m_preferences = std::make_unique<TempPreferences>();
    // Beside the preferences, outside the watched directory.
    m_recordFile =
        QFileInfo(m_preferences->filePath()).dir().filePath(QStringLiteral("gcloud-runs"));
    qputenv("CLOUDSDK_CONFIG", m_gcloudDir->path().toUtf8());
    qputenv("CORVEL_PREFERENCES_FILE", m_preferences->filePath().toUtf8());
    qputenv("FAKE_GCLOUD_STDOUT", projectList.toUtf8());
    qputenv("FAKE_GCLOUD_RECORD", m_recordFile.toUtf8());
}

void tst_DependencyContainer::cleanup()
{
    // The environment belongs to the whole process, so a variable left set would reach the next
    // test.
    for (const char *name :
         {"CLOUDSDK_CONFIG", "CORVEL_PREFERENCES_FILE", "FAKE_GCLOUD_STDOUT", "FAKE_GCLOUD_RECORD"})
        qunsetenv(name);
    m_preferences.reset();
    m_gcloudDir.reset();
}

// The stored path is used from the start, and a path changed in the settings
// from the next run on: no restart, and Settings name the gcloud in use.
void tst_DependencyContainer::aChangedGCloudPathAppliesAtOnce()
{
    m_preferences->open()->setObject(SettingsStore::gcloudPathKey, fakeGCloud);

    DependencyContainer container;
    QCOMPARE(container.settingsStore().gcloudPathOverride(), std::optional(fakeGCloud));
    const auto token = awaitTask(container.stateManager().fetchIdentityToken(), realGCloudLimit);
    QCOMPARE(token.value(), projectList);
    QCOMPARE(recordedRuns(m_recordFile), QStringList{QStringLiteral("auth\tprint-identity-token")});
    awaitTask(container.stateManager().refreshGCloudInUse(), realGCloudLimit);
    QCOMPARE(container.stateManager().gcloudInUse()->path, fakeGCloud);

    // Another copy of the stand-in elsewhere.
    const QString other = QFileInfo(m_recordFile).dir().filePath(QStringLiteral("other-gcloud"));
    QVERIFY(QFile::copy(fakeGCloud, other));
    QVERIFY(QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(container.settingsStore().setGcloudPathOverride(other).has_value());
    QTRY_COMPARE_WITH_TIMEOUT(container.stateManager().gcloudInUse()->path, other, 10000);
    awaitTask(container.stateManager().fetchIdentityToken(), realGCloudLimit);
    QCOMPARE(container.stateManager().gcloudInUse()->path, other);
    QCOMPARE(recordedRuns(m_recordFile).last(), QStringLiteral("auth\tprint-identity-token"));
}

void tst_DependencyContainer::withoutAStoredPathTheFakeIsNotUsed()
{
    DependencyContainer container;
    QCOMPARE(container.settingsStore().gcloudPathOverride(), std::nullopt);

    const auto token = awaitTask(container.stateManager().fetchIdentityToken(), realGCloudLimit);
    QVERIFY(recordedRuns(m_recordFile).isEmpty());
    // The usual locations decide: the real gcloud when installed (which has no
    // credentials here), else nothing.
    if (TempGCloudDir::gcloudPath().isEmpty())
        QCOMPARE(token.error(), AppError::gcloudNotFound());
    else
        QVERIFY(!token || *token != projectList);
}

void tst_DependencyContainer::watchesTheReadersDirectory()
{
    DependencyContainer container;
    QCOMPARE(container.configReader().configDirectory(), m_gcloudDir->path());
    // Building the container alone does not watch anything; start() does.
    QVERIFY(!container.fileWatcher().isWatching());

    container.start();
    QVERIFY(container.fileWatcher().isWatching());
    QVERIFY2(container.fileWatcher().watchedDirectories().contains(m_gcloudDir->path()),
             qPrintable(container.fileWatcher().watchedDirectories().join(QLatin1Char(' '))));

    container.stop();
    QVERIFY(!container.fileWatcher().isWatching());
}

void tst_DependencyContainer::startReturnsBeforeTheFirstReload()
{
    m_preferences->open()->setObject(SettingsStore::gcloudPathKey, fakeGCloud);
    DependencyContainer container;
    AuthStateManager &state = container.stateManager();

    container.start();
    QCOMPARE(state.currentContext(), AuthContext::empty);
    QVERIFY(!state.isLoading());

    // The queued reload reads the files, then lists the projects through gcloud.
    QTRY_VERIFY(state.currentContext().activeProject.has_value());
    QCOMPARE(state.currentContext().activeProject->id, QStringLiteral("p1"));
    QTRY_COMPARE(state.projects().size(), 1);
    QCOMPARE(state.projects().first().name, QStringLiteral("Project One"));
    QTRY_VERIFY(!state.isLoading());
    // And asks which gcloud that is, for Settings and About.
    QTRY_VERIFY(state.gcloudInUse().has_value());
    QStringList runs = recordedRuns(m_recordFile);
    runs.sort();
    QCOMPARE(runs,
             (QStringList{QStringLiteral("projects\tlist\t--format=json\t--sort-by=projectId"),
                          QStringLiteral("version\t--format=json")}));
    QCOMPARE(state.gcloudInUse()->path, fakeGCloud);
    container.stop();
}

// Quitting with a listing that gcloud never answers and a sign-in waiting for
// the browser: neither child outlives stop().
void tst_DependencyContainer::stopEndsTheRunningChildren()
{
    QTemporaryDir dir;
    const QString pids = dir.filePath("pids");
    QFile scenario(dir.filePath("scenario.sh"));
    QVERIFY(scenario.open(QIODevice::WriteOnly));
    scenario.write("echo $$ >> '" + pids.toUtf8() + "'; exec sleep 600\n");
    scenario.close();
    qputenv("FAKE_GCLOUD_SCENARIO", scenario.fileName().toUtf8());
    auto unset = qScopeGuard([] { qunsetenv("FAKE_GCLOUD_SCENARIO"); });
    m_preferences->open()->setObject(SettingsStore::gcloudPathKey, fakeGCloud);
    DependencyContainer container;
    container.start();
    auto signIn = container.stateManager().triggerADCLogin();
    const auto children = [&] {
        QFile file(pids);
        QList<pid_t> alive;
        if (!file.open(QIODevice::ReadOnly))
            return alive;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty() && ::kill(pid_t(line.toInt()), 0) == 0)
                alive.append(pid_t(line.toInt()));
        }
        return alive;
    };
    // The listing, gcloud version and the sign-in.
    QTRY_COMPARE(children().size(), 3);

    container.stop();
    QCOMPARE(children().size(), 0);
    awaitTask(signIn);
    QCOMPARE(container.stateManager().lastError(), std::nullopt);
}

// GOOGLE_APPLICATION_CREDENTIALS may name a file anywhere: a change to it
// reaches the state as a change in gcloud's directory does.
void tst_DependencyContainer::anADCFileElsewhereIsFollowed()
{
    // A directory apart from gcloud's, so finding it among the watched ones shows that it was
    // added for this file.
    QTemporaryDir keys;
    const QString file = keys.filePath(QStringLiteral("sa.json"));
    // Rewrites the file in place; the local QFile closes on return, so the content is on disk
    // before the test goes on.
    const auto write = [&](const QByteArray &quota) {
        QFile adc(file);
        QVERIFY(adc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        adc.write(R"({"type":"authorized_user","quota_project_id":")" + quota + R"("})");
    };
    write("q1");
    qputenv("GOOGLE_APPLICATION_CREDENTIALS", file.toUtf8());
    auto unset = qScopeGuard([] { qunsetenv("GOOGLE_APPLICATION_CREDENTIALS"); });
    DependencyContainer container;
    container.start();
    QVERIFY(container.fileWatcher().watchedDirectories().contains(keys.path()));
    AuthStateManager &state = container.stateManager();
    // The first value must have arrived before the file changes, or q2 could come from the initial
    // reload instead of from the watcher.
    QTRY_COMPARE(state.currentContext().adcState.quotaProject, std::optional<QString>("q1"));

    write("q2");
    QTRY_COMPARE_WITH_TIMEOUT(state.currentContext().adcState.quotaProject,
                              std::optional<QString>("q2"), 2000);
    container.stop();
}

void tst_DependencyContainer::anUnusableSettingsFileIsOneLineAtOnce_data()
{
    UnusableFile::addRows();
}

// The settings file as a FIFO would block the start for good, before any
// status item; a huge one would be read whole. The tray starts at once with
// the defaults and says so in the popup's one line, leaving the file alone.
void tst_DependencyContainer::anUnusableSettingsFileIsOneLineAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir home;
    const QString settings = home.filePath("corvel.conf");
    QVERIFY(UnusableFile::make(settings, kind));
    qputenv("CORVEL_PREFERENCES_FILE", settings.toUtf8());
    DependencyContainer container;
    AuthStateManager &state = container.stateManager();
    container.start();
    QTRY_VERIFY(state.lastError().has_value());
    const QString shown = state.lastError()->headline();
    QVERIFY2(shown.contains(settings + ": " + reason), qPrintable(shown));
    QVERIFY(!shown.contains(u'\n'));
    // Shown at once, before the first reload has read the files.
    QTRY_VERIFY(state.currentContext().activeProject.has_value());
    QCOMPARE(state.currentContext().activeProject->id, QStringLiteral("p1"));
    QCOMPARE(state.lastError()->headline(), shown);
    // Nothing was written over it.
    state.togglePin(QStringLiteral("p1"));
    QCOMPARE(QFileInfo(settings).isFile(), kind == u"large");
    container.stop();
}

// The settings stay unread for as long as Corvel runs: their line comes back
// once another error is gone, and only the user's dismissal ends it.
void tst_DependencyContainer::theSettingsLineStaysUntilDismissed()
{
    QTemporaryDir home;
    const QString settings = home.filePath("corvel.conf");
    QVERIFY(UnusableFile::make(settings, QStringLiteral("directory")));
    qputenv("CORVEL_PREFERENCES_FILE", settings.toUtf8());
    DependencyContainer container;
    AuthStateManager &state = container.stateManager();
    container.start();
    QTRY_VERIFY(state.lastError().has_value());
    QTRY_VERIFY(!state.isLoading());
    const std::optional<AppError> settingsLine = state.lastError();
    QVERIFY(settingsLine->headline().contains(settings));

    awaitTask(state.reload(), realGCloudLimit);
    QCOMPARE(state.lastError(), settingsLine);

    // A refresh that fails (a configuration that cannot be read) takes the
    // banner, until one succeeds.
    const QString configuration = m_gcloudDir->path() + "/configurations/config_default";
    QVERIFY(QFile::rename(configuration, configuration + ".away"));
    QVERIFY(QDir().mkpath(configuration));
    awaitTask(state.reload(), realGCloudLimit);
    QVERIFY(state.lastError().has_value());
    QVERIFY(state.lastError() != settingsLine);
    QVERIFY(QDir(configuration).removeRecursively());
    QVERIFY(QFile::rename(configuration + ".away", configuration));
    awaitTask(state.reload(), realGCloudLimit);
    QCOMPARE(state.lastRefreshError(), std::nullopt);
    QCOMPARE(state.lastError(), settingsLine);

    // Another error dismissed brings it back; dismissed itself, it is gone for good.
    state.setLastError(AppError::unknown(QStringLiteral("the token could not be copied")));
    state.setLastError(std::nullopt);
    QCOMPARE(state.lastError(), settingsLine);
    state.setLastError(std::nullopt);
    awaitTask(state.reload(), realGCloudLimit);
    QCOMPARE(state.lastError(), std::nullopt);
    container.stop();
}

QTEST_GUILESS_MAIN(tst_DependencyContainer)
#include "tst_DependencyContainer.moc"
