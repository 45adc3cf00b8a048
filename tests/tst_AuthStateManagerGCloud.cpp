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
#include "GCloudStateManager/GCloudDirectoryScope.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// The address belongs to project p1, the project init() gives the default configuration, and p1 is
// what impersonationForTheCLI() expects to find beside the account in the context.
const QString robot = QStringLiteral("robot@p1.iam.gserviceaccount.com");

// The real reader, counting the reads made through it.
class CountingReader : public GCloudConfigReading {
public:
    explicit CountingReader(const QString &directory) : m_reader(directory) {}

    // The count goes up before the call is passed on, so a read that fails counts as well. The
    // read methods below follow the same pattern.
    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override
    {
        ++reads;
        return m_reader.readActiveConfigName();
    }
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override
    {
        ++reads;
        return m_reader.readConfigProperties(name);
    }
    std::expected<QStringList, AppError> readAllConfigNames() const override
    {
        ++reads;
        return m_reader.readAllConfigNames();
    }
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override
    {
        ++reads;
        return m_reader.readLegacyProperties();
    }
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override
    {
        ++reads;
        return m_reader.readInstallationProperties();
    }
    ConfigProperties readEnvironmentProperties() const override
    {
        ++reads;
        return m_reader.readEnvironmentProperties();
    }
    std::expected<ADCState, AppError> readADCState() const override
    {
        ++reads;
        return m_reader.readADCState();
    }
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override
    {
        ++reads;
        return m_reader.readAuthenticatedAccounts();
    }
    // Passed on without counting: asking for the path is not a read, and counting it would upset a
    // test that expects zero reads.
    QString configDirectory() const override { return m_reader.configDirectory(); }

    // Mutable because the counted methods are const. The tests compare it with zero and not with
    // an exact number, so they don't depend on how many files one load of the context reads.
    mutable int reads = 0;

private:
    GCloudConfigReader m_reader;
};

// Everything a running application has, on a directory of its own, wired as
// the DependencyContainer wires it.
struct RealSetup {
    // C++ initialises members in the order of their declaration, whatever the order written here.
    // The watcher's arguments call scope->watchedDirectories(), so scope has to be declared before
    // watcher, and state, which is given nearly everything else, comes last. Keep the two orders
    // the same when adding a member.
    explicit RealSetup(const TempGCloudDir &dir)
        : executor(std::make_shared<GCloudPathResolver>(TempGCloudDir::gcloudPath())),
          reader(dir.path()), scope(std::make_shared<GCloudDirectoryScope>(dir.path())),
          watcher(scope->watchedDirectories(), DependencyContainer::fileWatchDebounce, scope),
          state(executor, reader, &watcher, favorites, recents, serviceAccounts, settings)
    {
    }

    // Given a fixed path through the resolver, the same one the tests use when they run gcloud
    // themselves, so both sides talk to the same installation.
    ProcessExecutor executor;
    CountingReader reader;
    // Used twice by the constructor: it names the directories to watch, and the watcher receives
    // the object itself as its last argument, sharing ownership with this struct.
    std::shared_ptr<const GCloudDirectoryScope> scope;
    FileWatcher watcher;
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    InMemoryServiceAccountStore serviceAccounts;
    InMemorySettingsStore settings;
    // Declared last and therefore destroyed first, while the executor, reader, watcher and stores
    // handed to it still exist.
    AuthStateManager state;
};

// Reads a file below the configuration directory straight from disk, so that a test compares the
// state with what gcloud wrote and not with what Corvel's reader made of it. A file that can't be
// opened gives an empty string, just like an empty file; where existence matters the tests ask
// QFile::exists().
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
    // No error gives an empty string, so the result can be used in a message or in a repeated
    // comparison without first checking the optional.
    return state.lastError() ? state.lastError()->errorDescription() : QString();
}

// Puts the names in list order and marks the active one with an asterisk, so one comparison covers
// the members, their order and which is active. With default and an active work the result is
// "default", "work*".
QStringList names(const ConfigurationList &configurations)
{
    QStringList result;
    for (const Configuration &configuration : configurations)
        result.append(configuration.name +
                      (configuration.isActive ? QStringLiteral("*") : QString()));
    return result;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so no test sees files or
// variables left by another.
class tst_AuthStateManagerGCloud : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchProject();
    void createActivateAndDeleteConfigurations();
    void impersonationForTheCLI();
    void outsideChangeArrivesThroughTheWatcher();
    void valuesWithNewlinesNeverReachGcloud();
    void hostileFilesNeitherBlockNorStick();
    void readOnlyCommandsCauseNoReread();

private:
    // Replaced for each test by init() and destroyed by cleanup(). A RealSetup is built on its
    // path, so it must not outlive the test body.
    std::unique_ptr<TempGCloudDir> m_dir;
    // The names init() has set, kept so that cleanup() removes exactly those.
    QStringList m_variables;
};

// Leaves a known start for the tests: gcloud pointed at a new directory with one configuration,
// default, active and on project p1. This has to happen before a RealSetup exists, since its
// reader, scope and watcher take the directory's path on construction.
void tst_AuthStateManagerGCloud::init()
{
    SKIP_WITHOUT_GCLOUD();
    m_dir = std::make_unique<TempGCloudDir>();
    // The children inherit this process's environment: point gcloud here.
    const QProcessEnvironment env = m_dir->environment();
    // Just these four are copied from the prepared environment into this process; its other
    // variables stay as they were.
    m_variables = {"CLOUDSDK_CONFIG", "CLOUDSDK_CORE_DISABLE_PROMPTS",
                   "CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK",
                   "CLOUDSDK_CORE_DISABLE_USAGE_REPORTING"};
    for (const QString &name : m_variables)
        qputenv(name.toUtf8().constData(), env.value(name).toUtf8());
    // active_config holds the bare name of a configuration, and the next line writes the file that
    // name refers to. p1 is the starting value the tests look for when they check that something
    // changed, or didn't.
    m_dir->writeActiveConfig("default");
    m_dir->writeConfiguration(QStringLiteral("default"), "[core]\nproject = p1\n");
}

// The variables are removed, not put back to what they held before the test. They go before the
// directory they point to does.
void tst_AuthStateManagerGCloud::cleanup()
{
    // std::as_const keeps the range-based loop from detaching the implicitly shared list.
    for (const QString &name : std::as_const(m_variables))
        qunsetenv(name.toUtf8().constData());
    m_dir.reset();
}

// One switch has to show in four places: gcloud's file, the active project, the properties of the
// active configuration and the recent projects.
void tst_AuthStateManagerGCloud::switchProject()
{
    // startWatching() is not called here, so the new context comes from the re-read that the
    // operation does itself and not from the watcher.
    RealSetup s(*m_dir);
    awaitTask(s.state.switchProject(QStringLiteral("p2")), realGCloudLimit);

    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    // The file is checked before the state: if gcloud had written nothing, the state checks below
    // would point to the wrong culprit.
    QVERIFY(fileText(*m_dir, QStringLiteral("configurations/config_default"))
                .contains(u"project = p2"));
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p2"));
    QCOMPARE(s.state.currentContext().activeConfiguration->properties.project,
             QStringLiteral("p2"));
    QCOMPARE(s.recents.recentProjectIds(), QStringList{QStringLiteral("p2")});
}

// A chain in which each step starts from the files the one before left: a refused name, create
// work, fail to delete it while active, activate default, delete work. The steps can't be
// reordered, because gcloud deletes a configuration only while it is inactive.
void tst_AuthStateManagerGCloud::createActivateAndDeleteConfigurations()
{
    RealSetup s(*m_dir);

    // gcloud would print its help for this name and exit 0: it is never run.
    awaitTask(s.state.createConfiguration(QStringLiteral("--help")), realGCloudLimit);
    QVERIFY2(errorText(s.state).startsWith(u"Invalid configuration name \"--help\""),
             qPrintable(errorText(s.state)));
    // A file of this name would show that gcloud had run and taken the value as a name after all.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_--help"))));
    // Success of a different operation doesn't take an error away, so it is cleared by hand;
    // otherwise the check after the next step would still find it.
    s.state.setLastError(std::nullopt);

    // gcloud makes a new configuration the active one.
    awaitTask(s.state.createConfiguration(QStringLiteral("work")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(fileText(*m_dir, QStringLiteral("active_config")).trimmed(), QStringLiteral("work"));
    // No reload() ran before this, so the list with both configurations comes from the re-read
    // after the creation.
    QCOMPARE(names(s.state.configurations()), (QStringList{"default", "work*"}));
    QCOMPARE(s.state.currentContext().activeConfiguration->name, QStringLiteral("work"));
    // The new configuration has no project of its own, and p1 belongs to default, so the context
    // must not carry it over.
    QVERIFY(!s.state.currentContext().activeProject);

    // gcloud refuses to delete the active configuration: shown, nothing changes.
    awaitTask(s.state.deleteConfiguration(QStringLiteral("work")), realGCloudLimit);
    // CommandFailed means that gcloud ran and exited with an error, unlike the refused name above,
    // which never got as far as a process.
    QVERIFY(s.state.lastError() && s.state.lastError()->is<AppError::CommandFailed>());
    QVERIFY2(errorText(s.state).contains(u"is set as active"), qPrintable(errorText(s.state)));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(names(s.state.configurations()), (QStringList{"default", "work*"}));
    s.state.setLastError(std::nullopt);

    // With default active again, work becomes deletable for the last step.
    awaitTask(s.state.activateConfiguration(QStringLiteral("default")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QCOMPARE(fileText(*m_dir, QStringLiteral("active_config")).trimmed(),
             QStringLiteral("default"));
    QCOMPARE(names(s.state.configurations()), (QStringList{"default*", "work"}));
    // p1 was still in default's file all along; activating it brings the project back without
    // setting it.
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p1"));

    awaitTask(s.state.deleteConfiguration(QStringLiteral("work")), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("configurations/config_work"))));
    QCOMPARE(names(s.state.configurations()), QStringList{"default*"});
}

// Only cliOnly is used with the real gcloud: it writes a property to the configuration's file,
// while the other modes include the ADC login, which needs a browser.
void tst_AuthStateManagerGCloud::impersonationForTheCLI()
{
    RealSetup s(*m_dir);
    const QString file = QStringLiteral("configurations/config_default");

    awaitTask(s.state.setImpersonation(robot, ImpersonationMode::cliOnly), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    QVERIFY(
        fileText(*m_dir, file).contains(QStringLiteral("impersonate_service_account = ") + robot));
    // The file holds just the address, so the display name stays empty.
    QCOMPARE(s.state.currentContext().impersonatedServiceAccount,
             (ServiceAccount{robot, QStringLiteral("p1"), std::nullopt}));

    awaitTask(s.state.clearImpersonation(ImpersonationMode::cliOnly), realGCloudLimit);
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    // The key itself must be gone; a key left with an empty value would fail here.
    QVERIFY(!fileText(*m_dir, file).contains(u"impersonate_service_account"));
    QCOMPARE(s.state.currentContext().impersonatedServiceAccount, std::nullopt);
    // Clearing removes one property and leaves the rest of the configuration, here the project, as
    // it was.
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p1"));
}

// gcloud run by the user in a terminal: the watcher alone brings the change.
void tst_AuthStateManagerGCloud::outsideChangeArrivesThroughTheWatcher()
{
    RealSetup s(*m_dir);
    // Watching has to begin before gcloud runs below, or there would be no notification to wait
    // for.
    s.state.startWatching();
    QVERIFY(s.watcher.isWatching());
    // reload() announces itself through this signal, so the spy tells a load brought by the
    // watcher from a full reload.
    QSignalSpy loading(&s.state, &AuthStateManager::isLoadingChanged);

    QProcess gcloud;
    gcloud.setProcessEnvironment(m_dir->environment());
    // With the null device as input gcloud reads end of file at once instead of waiting for an
    // answer.
    gcloud.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer sinceExit;
    // The timer is invalid until started, so it serves as the sign that gcloud has finished and as
    // the clock for the delay reported below. If gcloud can't start, finished isn't emitted and
    // the wait below times out.
    connect(&gcloud, &QProcess::finished, this, [&] { sinceExit.start(); });
    gcloud.start(TempGCloudDir::gcloudPath(), {"config", "set", "project", "p3"});
    QTRY_VERIFY_WITH_TIMEOUT(sinceExit.isValid(), 60000);
    QCOMPARE(gcloud.exitCode(), 0);
    QVERIFY(fileText(*m_dir, QStringLiteral("configurations/config_default"))
                .contains(u"project = p3"));

    // Nothing has been loaded before, so the project may still be absent on the first tries; that
    // is why it is tested before its id is read. The macro runs the event loop between tries,
    // which lets the watcher deliver.
    QTRY_VERIFY_WITH_TIMEOUT(s.state.currentContext().activeProject &&
                                 s.state.currentContext().activeProject->id == u"p3",
                             1000);
    qInfo("the change reached the state %lld ms after gcloud exited", sinceExit.elapsed());
    QCOMPARE(loading.count(), 0); // no reload() ran

    // After stopWatching(), outside changes wait for the next reload().
    s.state.stopWatching();
    QCOMPARE(m_dir->gcloud({"config", "set", "project", "p4"}).exitCode, 0);
    // Absence can't be waited for, so the test allows time in which a running watcher would have
    // brought p4. The state keeping p3 shows that it was stopped.
    QTest::qWait(600);
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p3"));
}

// A newline in a value would reach gcloud's file as further lines: Corvel
// refuses it before gcloud runs. Written by gcloud itself, such a value
// becomes indented continuation lines, which Corvel reads as gcloud does.
void tst_AuthStateManagerGCloud::valuesWithNewlinesNeverReachGcloud()
{
    RealSetup s(*m_dir);
    const QString file = QStringLiteral("configurations/config_default");
    const QString before = fileText(*m_dir, file);
    // Copied into the file as it stands, this would open a [core] section after the address and
    // set another project there.
    const QString injected = robot + QStringLiteral("\n[core]\nproject = injected-proj");

    // With both modes asked for, neither the CLI step nor the ADC login may start. No process
    // runs, so the longer limit for the real gcloud isn't passed.
    awaitTask(s.state.setImpersonation(injected, ImpersonationMode::both));
    // The message shows the line breaks as a backslash and an n, so the refused value can't break
    // the message into lines either.
    QCOMPARE(errorText(s.state),
             QStringLiteral("Invalid service-account e-mail \"") + robot +
                 QStringLiteral("\\n[core]\\nproject = injected-proj\": it must not contain a "
                                "line break or other control character"));
    awaitTask(s.state.switchProject(QStringLiteral("p2\n[auth]")));
    QVERIFY2(errorText(s.state).startsWith(u"Invalid project id \"p2\\n[auth]\""),
             qPrintable(errorText(s.state)));
    // The complete text is compared, so any write by either refused operation would show.
    QCOMPARE(fileText(*m_dir, file), before);

    // Now gcloud gets the same value directly, as one argument, and stores it in its own way.
    QCOMPARE(
        m_dir->gcloud({"config", "set", "auth/impersonate_service_account", injected}).exitCode, 0);
    // The tab in front makes each further line part of the value, so [core] is no section header
    // here.
    QVERIFY(fileText(*m_dir, file).contains(u"\n\t[core]\n\tproject = injected-proj\n"));
    // The refusals above left their error, and the success below belongs to another operation,
    // which wouldn't remove it.
    s.state.setLastError(std::nullopt);
    awaitTask(s.state.activateConfiguration(QStringLiteral("default"))); // runs, then re-reads
    QVERIFY2(!s.state.lastError(), qPrintable(errorText(s.state)));
    // gcloud's own reading serves as the reference: it still sees p1, so Corvel must too.
    const auto list = m_dir->gcloud({"config", "list", "--format=json"});
    QVERIFY(list.stdOut.contains(u"\"project\": \"p1\""));
    QCOMPARE(s.state.currentContext().activeProject->id, QStringLiteral("p1"));
    // The complete value comes back, line breaks included; reading just its first line would give
    // robot and fail here.
    QCOMPARE(s.state.currentContext().impersonatedServiceAccount->email, injected);
}

// A FIFO where active_config should be, or /dev/zero as the ADC file: the
// state object reports the file at once, its thread keeps running, and the
// next change after the file is replaced brings the context back.
void tst_AuthStateManagerGCloud::hostileFilesNeitherBlockNorStick()
{
    RealSetup s(*m_dir);
    s.state.startWatching();
    // The content is the same as before. The write is there to cause a first notification, since
    // startWatching() alone loads nothing.
    m_dir->writeConfiguration(QStringLiteral("default"), "[core]\nproject = p1\n");
    QTRY_VERIFY(s.state.currentContext().activeProject);

    int ticks = 0;
    QTimer heartbeat;
    // The timer fires on the thread that runs the state object. While a read blocks that thread
    // there are no ticks, so a growing count shows that it keeps running.
    connect(&heartbeat, &QTimer::timeout, this, [&] { ++ticks; });
    heartbeat.start(10);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the highest value so far and doesn't fall again. It is taken after the first
    // load, so that ordinary loading isn't counted as growth.
    const long peakBefore = usage.ru_maxrss;

    const QString activeConfig = m_dir->filePath(QStringLiteral("active_config"));
    QVERIFY(QFile::remove(activeConfig));
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here.
    QCOMPARE(::mkfifo(QFile::encodeName(activeConfig).constData(), 0600), 0);
    // Were a read to block on the FIFO, a writer that comes and goes after a
    // few seconds ends it, so that the test fails instead of hanging.
    std::atomic<bool> done = false;
    // Waits up to 50 times 100 ms, 5 s, which is longer than the 2 s the report below is allowed,
    // so it doesn't help a read that is merely slow.
    std::thread unblocker([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // O_NONBLOCK matters for the helper itself: without a reader the open fails at once
        // instead of blocking this thread, and the join with it.
        const int fd = ::open(QFile::encodeName(activeConfig).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    QElapsedTimer timer;
    timer.start();
    QTRY_COMPARE_WITH_TIMEOUT(
        errorText(s.state), "Could not read config file: " + activeConfig + ": not a regular file",
        2000);
    // Set before the join, so that the helper leaves its loop within about 100 ms instead of using
    // up its 5 s.
    done = true;
    unblocker.join();
    qInfo("FIFO reported %lld ms after it appeared, %d heartbeats meanwhile", timer.elapsed(),
          ticks);
    QVERIFY(ticks > 0);

    // Replaced the way editors and gcloud replace files: a new file renamed over it.
    m_dir->write(QStringLiteral("active_config.new"), "default");
    // The project changes along with the repair: p3 can come only from a new read, whereas p1
    // might be the context from before.
    m_dir->writeConfiguration(QStringLiteral("default"), "[core]\nproject = p3\n");
    QVERIFY(::rename(QFile::encodeName(m_dir->filePath("active_config.new")).constData(),
                     QFile::encodeName(activeConfig).constData()) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(s.state.currentContext().activeProject->id == u"p3", 2000);

    const QString adc = m_dir->filePath(QStringLiteral("application_default_credentials.json"));
    // Starts again without an error, so that the text waited for below was raised by the ADC file.
    s.state.setLastError(std::nullopt);
    const int ticksBefore = ticks;
    // A symbolic link to a file without an end: reading until the end would take memory without
    // limit, which the peak check below would notice.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), adc));
    QTRY_COMPARE_WITH_TIMEOUT(errorText(s.state),
                              "Could not read config file: " + adc + ": not a regular file", 2000);
    QVERIFY(ticks > ticksBefore);
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss counts kilobytes, so the bound is 32 * 1024 = 32768 kB, or 32 MiB above
    // the earlier peak.
    QVERIFY2(usage.ru_maxrss - peakBefore < 32 * 1024, "reading grew the process");

    // A type of authorized_user is what the reader reports as userCredentials, so the check below
    // shows that this content was read.
    m_dir->write(QStringLiteral("adc.new"), R"({"type":"authorized_user"})");
    QVERIFY(::rename(QFile::encodeName(m_dir->filePath("adc.new")).constData(),
                     QFile::encodeName(adc).constData()) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.state.currentContext().adcState.type, ADCType::userCredentials,
                              2000);
}

// gcloud writes its log and caches on every run; none of that is a change of
// the context, so none of it makes the state object read gcloud's files.
void tst_AuthStateManagerGCloud::readOnlyCommandsCauseNoReread()
{
    // The first runs lay out gcloud's directory (its credential database among it).
    QCOMPARE(
        m_dir->gcloud({"config", "configurations", "create", "work", "--no-activate"}).exitCode, 0);
    QCOMPARE(m_dir->gcloud({"auth", "list"}).exitCode, 0);
    // Built after these runs, so that the directories gcloud lays out on first use already exist
    // when the watcher is given its list.
    RealSetup s(*m_dir);
    s.state.startWatching();
    // Lets late notifications from the setup runs arrive before counting matters. Zero reads also
    // shows that startWatching() doesn't load by itself.
    QTest::qWait(600);
    QCOMPARE(s.reader.reads, 0);

    // The exit codes are ignored on purpose: what counts is the files each command touches, and
    // that holds for one that fails too.
    for (const QStringList &arguments :
         QList<QStringList>{{"config", "list"},
                            {"config", "get-value", "project"},
                            {"config", "configurations", "list"},
                            {"auth", "list"},
                            {"projects", "list", "--format=json"}}) // fails offline
        m_dir->gcloud(arguments);
    QTest::qWait(600);
    QCOMPARE(s.reader.reads, 0);

    // The counterpart to the zeros above: a real change must come through the same watcher, or the
    // zeros might only mean that it delivers nothing at all.
    QCOMPARE(m_dir->gcloud({"config", "configurations", "activate", "work"}).exitCode, 0);
    QTRY_VERIFY_WITH_TIMEOUT(s.state.currentContext().activeConfiguration &&
                                 s.state.currentContext().activeConfiguration->name == u"work",
                             1000);
    QVERIFY(s.reader.reads > 0);
}

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_AuthStateManagerGCloud)
#include "tst_AuthStateManagerGCloud.moc"
