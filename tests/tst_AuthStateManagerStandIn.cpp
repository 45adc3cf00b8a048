// The state object on the real process runner with the gcloud stand-in
// playing a gcloud that never answers: runs never pile up, the time limit
// ends a listing with a clear banner, a sign-in can be cancelled, and
// quitting leaves no child behind.
#include "support/AwaitTask.h"
#include "support/FakeConfigReader.h"
#include "support/FakeStores.h"

#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/SettingsStore.h"

#include <QCoroTask>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// The folder macro must expand to a string literal, because the preprocessor joins it with the
// file name at compile time.
const QString standIn = QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud");

// Every stand-in run appends its process id to `pids`; the project listing
// and the sign-in never end by themselves.
const QByteArray neverAnswering = R"(echo $$ >> "$PIDS"
case "$1 $2" in
"projects list") exec sleep 600;;
"auth application-default") err $'Go to:\n    https://accounts.google.com/o/oauth2/auth?x=1\n'
                            exec sleep 600;;
esac
)";

// Each test builds its own setup, so the pid list and the stores start empty. The environment
// variables belong to the whole test process, which means two setups must not exist at the same
// time.
struct StandInSetup {
    explicit StandInSetup(const QByteArray &behaviour = neverAnswering)
    {
        // Buffered text reaches the disk when this object closes at the end of the constructor,
        // which is before a test can start a run.
        QFile scenario(dir.filePath("scenario.sh"));
        if (!scenario.open(QIODevice::WriteOnly) || scenario.write(behaviour) < 0)
            qFatal("cannot write the scenario");
        qputenv("FAKE_GCLOUD_SCENARIO", dir.filePath("scenario.sh").toUtf8());
        qputenv("PIDS", dir.filePath("pids").toUtf8());
        reader.configurations[QStringLiteral("default")].project = QStringLiteral("p1");
        // Signed in: without an account a refused listing is no failure to show.
        reader.configurations[QStringLiteral("default")].account = QStringLiteral("me@example.com");
    }
    // Nothing the tests started may outlive them.
    ~StandInSetup()
    {
        // This runs before the members are destroyed, while the executor and the folder with the
        // pid file still exist.
        executor.stopRunningChildren(0ms);
        qunsetenv("FAKE_GCLOUD_SCENARIO");
        qunsetenv("PIDS");
    }

    // A missing file gives an empty list, so tests can poll this before the first run has started.
    // The file is only appended to, so it also counts runs that have already ended.
    QList<pid_t> pids() const
    {
        QFile file(dir.filePath("pids"));
        QList<pid_t> found;
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The trailing newline leaves an empty last piece: "41\n" splits into "41" and "".
            if (!line.isEmpty())
                found.append(pid_t(line.toInt()));
        }
        return found;
    }
    int alive() const
    {
        int count = 0;
        // Signal 0 delivers nothing and only asks whether the process exists. The recorded id
        // stays right because exec turns the shell into sleep under the same id. An ended child
        // that has not been reaped still counts, so 0 means reaped as well.
        for (const pid_t pid : pids())
            count += ::kill(pid, 0) == 0 ? 1 : 0;
        return count;
    }

    // Members are built from top to bottom and destroyed in reverse. The folder therefore outlasts
    // everything else, and the state object, which is built from the members above it, goes first.
    QTemporaryDir dir;
    ProcessExecutor executor{std::make_shared<GCloudPathResolver>(standIn)};
    FakeConfigReader reader;
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    InMemoryServiceAccountStore serviceAccounts;
    InMemorySettingsStore settings;
    AuthStateManager state{executor, reader,          nullptr,  favorites,
                           recents,  serviceAccounts, settings, Clock::system()};
};

} // namespace

class tst_AuthStateManagerStandIn : public QObject {
    Q_OBJECT

private slots:
    void fiveRefreshesLeaveOneRunAlive();
    void theTimeLimitEndsTheListingWithABanner();
    void cancelEndsASignIn();
    void longErrorOutputIsKeptBounded_data();
    void longErrorOutputIsKeptBounded();
    void unreadableOutputShowsGCloudsOwnError_data();
    void unreadableOutputShowsGCloudsOwnError();
};

void tst_AuthStateManagerStandIn::fiveRefreshesLeaveOneRunAlive()
{
    StandInSetup s;
    // The tasks are kept so that each one can be awaited after the stop.
    std::vector<QCoro::Task<>> reloads;
    for (int i = 0; i < 5; ++i) {
        reloads.push_back(s.state.reload());
        QTest::qWait(100);
    }
    QTRY_COMPARE(s.pids().size(), 1);
    // Extra time for a surplus run to show up. The pid list would reveal one even if it had
    // already ended.
    QTest::qWait(300);
    QCOMPARE(s.pids().size(), 1);
    QCOMPARE(s.alive(), 1);
    QCOMPARE(s.executor.runningChildren(), 1);
    QVERIFY(s.state.isLoading());

    // Quitting ends it, and with it every reload that waited for it.
    s.executor.stopRunningChildren();
    // Checked without waiting, so the stop must have ended and reaped the child by the time it
    // returns.
    QCOMPARE(s.alive(), 0);
    for (auto &reload : reloads)
        awaitTask(reload);
    QVERIFY(!s.state.isLoading());
    QCOMPARE(s.state.lastError(), std::nullopt); // cancelled, not failed
}

void tst_AuthStateManagerStandIn::theTimeLimitEndsTheListingWithABanner()
{
    StandInSetup s;
    // Set before the reload starts. The expected banner says 10 seconds, so a different minimum
    // needs a different text below.
    s.settings.setGcloudTimeLimitSeconds(SettingsStoring::minimumGcloudTimeLimitSeconds);
    auto reload = s.state.reload();
    QTRY_COMPARE(s.alive(), 1);
    // The wait has to be longer than the 10 second limit; 30 seconds leaves 20 to spare.
    awaitTask(reload, 30s);
    QCOMPARE(s.alive(), 0);
    QVERIFY(s.state.lastError());
    QCOMPARE(s.state.lastError()->errorDescription(),
             QStringLiteral("gcloud projects list did not answer within 10 seconds and was "
                            "stopped."));
    QVERIFY(!s.state.isLoading());
}

void tst_AuthStateManagerStandIn::cancelEndsASignIn()
{
    StandInSetup s;
    auto login = s.state.triggerADCLogin();
    // Cancelling waits until the process really runs, so that there is a child to end.
    QTRY_COMPARE(s.alive(), 1);
    QVERIFY(s.state.isSigningIn());
    s.state.cancelSignIn();
    // The child is checked only after the task has finished, so the cancel itself need not block.
    awaitTask(login);
    QCOMPARE(s.alive(), 0);
    QVERIFY(!s.state.isSigningIn());
    QCOMPARE(s.state.lastError(), std::nullopt);
}

void tst_AuthStateManagerStandIn::longErrorOutputIsKeptBounded_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("headline");
    // gcloud with core/verbosity debug: megabytes of log lines around the error.
    QTest::newRow("10 MB of lines, the error at the end")
        << QByteArray("pattern stderr 10000000; err $'\\nERROR: (gcloud.projects.list) it "
                      "failed.\\n'; exit 1")
        << "(gcloud.projects.list) it failed.";
    // The blank line after the error separates it from the filler that follows.
    QTest::newRow("the error first, then 10 MB")
        << QByteArray("err $'ERROR: (gcloud.projects.list) it failed.\\n\\n'; pattern stderr "
                      "10000000; exit 1")
        << "(gcloud.projects.list) it failed.";
    // There is no newline to cut at and no ERROR line. The empty headline tells the test to skip
    // the exact comparison.
    QTest::newRow("100 MB on one line")
        << QByteArray("head -c 100000000 /dev/zero | tr '\\0' x >&2; exit 1") << QString();
}

void tst_AuthStateManagerStandIn::longErrorOutputIsKeptBounded()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QString, headline);
    StandInSetup s(scenario);
    auto reload = s.state.reload();
    awaitTask(reload, 60s);
    QVERIFY(s.state.lastError());
    const AppError &error = *s.state.lastError();
    // Gives null for another kind of error, so the check must come before the fields are read.
    const auto *failed = error.as<AppError::CommandFailed>();
    QVERIFY(failed);
    QCOMPARE(failed->exitCode, 1);
    // The start and the end of it, and how much was left out.
    QVERIFY2(failed->stderrText.size() < 40000,
             qPrintable(QString::number(failed->stderrText.size())));
    // Matches a marker such as "[... 9960000 bytes left out ...]".
    QVERIFY(failed->stderrText.contains(
        QRegularExpression("\\[\\.\\.\\. \\d+ bytes left out \\.\\.\\.\\]")));
    if (!headline.isEmpty())
        QCOMPARE(error.headline(), headline);
    // Matters most for the 100 MB row, where the only line is far longer than this.
    QVERIFY(error.headline().size() <= 301);
    QVERIFY(error.details().size() < 40000);
}

void tst_AuthStateManagerStandIn::unreadableOutputShowsGCloudsOwnError_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("headline");
    // The expected headline passes over the warning line and drops the "ERROR: " prefix.
    QTest::newRow("exit 0 after an error, nothing on standard output")
        << QByteArray("err $'WARNING: a warning\\nERROR: (gcloud.projects.list) no access.\\n'")
        << "(gcloud.projects.list) no access.";
    QTest::newRow("not JSON, with an error")
        << QByteArray("out 'Traceback'; err $'ERROR: gcloud crashed (KeyError): x\\n'")
        << "gcloud crashed (KeyError): x";
    // Byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so decoding fails. With
    // standard error empty, the parse failure itself becomes the headline.
    QTest::newRow("not UTF-8, nothing on standard error")
        << QByteArray("printf '[{\"projectId\": \"caf\\xe9\"}]'")
        << "Failed to parse gcloud output: the output is not valid UTF-8";
}

void tst_AuthStateManagerStandIn::unreadableOutputShowsGCloudsOwnError()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QString, headline);
    StandInSetup s(scenario);
    auto reload = s.state.reload();
    awaitTask(reload, 30s);
    QVERIFY(s.state.lastError());
    QCOMPARE(s.state.lastError()->headline(), headline);
}

// Runs the tests on a QCoreApplication, which provides the event loop without needing a display.
QTEST_GUILESS_MAIN(tst_AuthStateManagerStandIn)
#include "tst_AuthStateManagerStandIn.moc"
