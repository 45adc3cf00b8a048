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
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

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

struct StandInSetup {
    StandInSetup()
    {
        QFile scenario(dir.filePath("scenario.sh"));
        if (!scenario.open(QIODevice::WriteOnly) || scenario.write(neverAnswering) < 0)
            qFatal("cannot write the scenario");
        qputenv("FAKE_GCLOUD_SCENARIO", dir.filePath("scenario.sh").toUtf8());
        qputenv("PIDS", dir.filePath("pids").toUtf8());
        reader.configurations[QStringLiteral("default")].project = QStringLiteral("p1");
    }
    // Nothing the tests started may outlive them.
    ~StandInSetup()
    {
        executor.stopRunningChildren(0ms);
        qunsetenv("FAKE_GCLOUD_SCENARIO");
        qunsetenv("PIDS");
    }

    QList<pid_t> pids() const
    {
        QFile file(dir.filePath("pids"));
        QList<pid_t> found;
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                found.append(pid_t(line.toInt()));
        }
        return found;
    }
    int alive() const
    {
        int count = 0;
        for (const pid_t pid : pids())
            count += ::kill(pid, 0) == 0 ? 1 : 0;
        return count;
    }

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
};

void tst_AuthStateManagerStandIn::fiveRefreshesLeaveOneRunAlive()
{
    StandInSetup s;
    std::vector<QCoro::Task<>> reloads;
    for (int i = 0; i < 5; ++i) {
        reloads.push_back(s.state.reload());
        QTest::qWait(100);
    }
    QTRY_COMPARE(s.pids().size(), 1);
    QTest::qWait(300);
    QCOMPARE(s.pids().size(), 1);
    QCOMPARE(s.alive(), 1);
    QCOMPARE(s.executor.runningChildren(), 1);
    QVERIFY(s.state.isLoading());

    // Quitting ends it, and with it every reload that waited for it.
    s.executor.stopRunningChildren();
    QCOMPARE(s.alive(), 0);
    for (auto &reload : reloads)
        awaitTask(reload);
    QVERIFY(!s.state.isLoading());
    QCOMPARE(s.state.lastError(), std::nullopt); // cancelled, not failed
}

void tst_AuthStateManagerStandIn::theTimeLimitEndsTheListingWithABanner()
{
    StandInSetup s;
    s.settings.setGcloudTimeLimitSeconds(SettingsStoring::minimumGcloudTimeLimitSeconds);
    auto reload = s.state.reload();
    QTRY_COMPARE(s.alive(), 1);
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
    QTRY_COMPARE(s.alive(), 1);
    QVERIFY(s.state.isSigningIn());
    s.state.cancelSignIn();
    awaitTask(login);
    QCOMPARE(s.alive(), 0);
    QVERIFY(!s.state.isSigningIn());
    QCOMPARE(s.state.lastError(), std::nullopt);
}

QTEST_GUILESS_MAIN(tst_AuthStateManagerStandIn)
#include "tst_AuthStateManagerStandIn.moc"
