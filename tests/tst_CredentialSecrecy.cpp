// The tokens stay secret: with the real process runner and the gcloud
// stand-in printing tokens, no access or identity token reaches a log line,
// the file the checks are kept in, the arguments or the environment of any
// child. And a first start on an empty gcloud directory, where gcloud
// (played by the stand-in with its real messages) refuses to list anything,
// is a normal state: no failure shown or logged, no attention, a sign-in offered.
#include "support/AwaitTask.h"
#include "support/FakeConfigReader.h"
#include "support/FakeStores.h"
#include "support/LogCapture.h"
#include "support/TempGCloudDir.h"
#include "support/TempPreferences.h"
#include "support/ViewFixtures.h"

#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Corvel/DependencyContainer.h"
#include "Corvel/MenubarTitle.h"
#include "Desktop/SecretClipboard.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/CredentialHealthFile.h"
#include "TarnwickUI/ActiveContextView.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QString standIn = QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud");
const QByteArray accessToken = "ya29.a0-ACCESS-TOKEN-NEVER-SEEN";
const QByteArray identityToken = "eyJhbGciOi.ID-TOKEN-NEVER-LOGGED.sig";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeScenario(const QString &path, const QByteArray &script)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) < 0)
        qFatal("cannot write the scenario");
}

} // namespace

class tst_CredentialSecrecy : public QObject {
    Q_OBJECT
private slots:
    void noTokenIsLoggedKeptOrPassedOn()
    {
        QTemporaryDir dir;
        // Every run leaves its arguments and environment in a folder of its own.
        writeScenario(dir.filePath("scenario.sh"), "dump_run \"$RUNS/$$\" < /dev/null\n"
                                                   "case \"$*\" in\n"
                                                   "*print-access-token*) out '" +
                                                       accessToken +
                                                       "';;\n"
                                                       "*print-identity-token*) out '" +
                                                       identityToken +
                                                       "';;\n"
                                                       "projects*) out '[]';;\n"
                                                       "esac\n");
        qputenv("FAKE_GCLOUD_SCENARIO", dir.filePath("scenario.sh").toUtf8());
        qputenv("RUNS", dir.filePath("runs").toUtf8());
        auto restore = qScopeGuard([] {
            qunsetenv("FAKE_GCLOUD_SCENARIO");
            qunsetenv("RUNS");
        });
        ProcessExecutor executor(std::make_shared<GCloudPathResolver>(standIn));
        FakeConfigReader reader;
        reader.active().account = QStringLiteral("me@example.com");
        reader.active().project = QStringLiteral("acme-dev");
        reader.active().impersonateServiceAccount =
            QStringLiteral("deployer@acme-dev.iam.gserviceaccount.com");
        reader.authenticatedAccounts = {QStringLiteral("me@example.com")};
        reader.adcState = ADCState{.type = ADCType::userCredentials,
                                   .isValid = true,
                                   .path = QStringLiteral("/fake/gcloud/adc.json")};
        InMemoryFavoritesStore favorites;
        InMemoryRecentStore recents;
        InMemoryServiceAccountStore serviceAccounts;
        InMemorySettingsStore settings;
        CredentialHealthFile file(dir.filePath("cache/corvel/credentials.json"));
        AuthStateManager state(executor, reader, nullptr, favorites, recents, serviceAccounts,
                               settings);
        state.setCredentialHealthFile(&file);
        state.setCredentialCheckDelay(std::chrono::milliseconds(0));

        LogCapture log;
        state.startCheckingCredentials();
        awaitTask(state.reload(), realGCloudLimit);
        QTRY_VERIFY_WITH_TIMEOUT(state.credentialHealth().adc.checkedAt.has_value(), 20000);
        QCOMPARE(state.credentialHealth().cli.state, CredentialState::ok);
        QCOMPARE(state.credentialHealth().adc.state, CredentialState::ok);
        const auto token = awaitTask(
            state.fetchIdentityToken(QStringLiteral("https://svc.run.app")), realGCloudLimit);
        QCOMPARE(token.value(), QString::fromLatin1(identityToken));
        QTRY_VERIFY(executor.runningChildren() == 0);

        for (const QByteArray &secret : {accessToken, identityToken}) {
            QVERIFY2(!log.anyContains(QString::fromLatin1(secret)), qPrintable(log.all()));
            QVERIFY(!readAll(file.filePath()).contains(secret));
        }
        // Each child got only its arguments: no token went into one.
        int children = 0;
        for (QDirIterator runs(dir.filePath("runs"), QDir::Dirs | QDir::NoDotAndDotDot);
             runs.hasNext();) {
            const QString run = runs.next();
            ++children;
            for (const QString &part : {QStringLiteral("/argv"), QStringLiteral("/environ")}) {
                const QByteArray content = readAll(run + part);
                QVERIFY(!content.contains(accessToken));
                QVERIFY(!content.contains(identityToken));
            }
        }
        // The listing, the two checks and the identity token, which names
        // the impersonated account and asks for its e-mail.
        QCOMPARE(children, 4);
        QVERIFY(log.anyContains(QStringLiteral(
            "auth print-identity-token "
            "--impersonate-service-account=deployer@acme-dev.iam.gserviceaccount.com "
            "--audiences=https://svc.run.app --include-email")));
    }

    // The real reader on an empty gcloud directory, the stand-in answering
    // the listing as gcloud does when no account is set.
    void aFirstStartWithoutAnAccountIsNormal()
    {
        TempGCloudDir gcloud;
        TempPreferences preferences;
        QTemporaryDir dir;
        QFile message(
            QStringLiteral(CORVEL_FIXTURES_DIR "/credential-messages/cli-no-active-account.txt"));
        QVERIFY(message.open(QIODevice::ReadOnly));
        writeScenario(dir.filePath("scenario.sh"), "case \"$1\" in\nprojects) err '" +
                                                       message.readAll().replace("'", "") +
                                                       "'; exit 1;;\nesac\n");
        qputenv("FAKE_GCLOUD_SCENARIO", dir.filePath("scenario.sh").toUtf8());
        qputenv("CLOUDSDK_CONFIG", gcloud.path().toUtf8());
        qputenv("CORVEL_PREFERENCES_FILE", preferences.filePath().toUtf8());
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        auto restore = qScopeGuard([] {
            for (const char *name : {"FAKE_GCLOUD_SCENARIO", "CLOUDSDK_CONFIG",
                                     "CORVEL_PREFERENCES_FILE", "XDG_CACHE_HOME"})
                qunsetenv(name);
        });
        preferences.open()->setObject(SettingsStore::gcloudPathKey, standIn);

        LogCapture log;
        DependencyContainer container;
        AuthStateManager &state = container.stateManager();
        state.setCredentialCheckDelay(std::chrono::milliseconds(0));
        SecretClipboard clipboard;
        ActiveContextView card(state, clipboard);
        ViewFixtures::show(card);
        container.start();
        QTRY_VERIFY_WITH_TIMEOUT(state.credentialHealth().cli.checkedAt.has_value(), 20000);
        QTRY_VERIFY(!state.isLoading());
        container.stop();

        QCOMPARE(state.credentialHealth().cli.state, CredentialState::none);
        // What corvel status will read.
        QCOMPARE(CredentialHealthFile(dir.filePath("cache/corvel/credentials.json"))
                     .load()
                     ->health.cli.state,
                 CredentialState::none);
        QCOMPARE(state.lastRefreshError(), std::nullopt);
        QCOMPARE(state.lastError(), std::nullopt);
        // The tray item stays Active.
        QVERIFY(!MenubarTitle::needsAttention(state.lastRefreshError(), state.credentialHealth()));
        QCOMPARE(ViewFixtures::child<QLabel>(card, QStringLiteral("cliCredentialsText"))->text(),
                 QStringLiteral("Not signed in to gcloud"));
        QVERIFY(ViewFixtures::child<QToolButton>(card, QStringLiteral("cliCredentialsSignIn"))
                    ->isVisible());
        QVERIFY2(log.texts("corvel.gcloud", QtWarningMsg).isEmpty(), qPrintable(log.all()));
        QVERIFY2(log.texts("corvel.state", QtWarningMsg).isEmpty(), qPrintable(log.all()));
        // gcloud was asked (it may list as a machine's account) and said no.
        QVERIFY(log.anyContains(QStringLiteral("You do not currently have an active account")));
    }
};

QTEST_MAIN(tst_CredentialSecrecy)
#include "tst_CredentialSecrecy.moc"
