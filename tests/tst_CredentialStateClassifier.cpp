// What gcloud's answers to the two credential checks mean: every recorded
// or templated message of tests/fixtures/credential-messages, and the real
// gcloud offline, where the network error must never read as a sign-in.
#include "support/AwaitTask.h"
#include "support/TempGCloudDir.h"

#include "CLI/CredentialStateClassifier.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Returns the whole text unchanged, trailing newline included, because gcloudsMessages() later
// looks for this same text inside the details. A fixture that cannot be opened aborts the test
// program, so a misspelt name is never classified as an empty message.
QString fixture(const QString &name)
{
    QFile file(QStringLiteral(CORVEL_FIXTURES_DIR "/credential-messages/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// A run that started and ended with exit code 1 is still a value of the expected: gcloud gave an
// answer, and its stderr is what gets classified. The error side is for runs without an answer, as
// in outcomesWithoutAMessage().
std::expected<GCloudResult, AppError> failed(const QString &stdErr)
{
    return GCloudResult{1, QString(), stdErr};
}

// The user credentials of a person, with a refresh token nobody issued:
// gcloud has to ask the token endpoint, which it cannot reach offline.
const QByteArray userCredentials =
    R"({"client_id": "32555940559.apps.googleusercontent.com", "client_secret": "not-a-secret",
        "refresh_token": "1//not-a-real-refresh-token", "type": "authorized_user"})";

} // namespace

// Lets the enum be stored in a test data column and fetched again; it has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CredentialState)

class tst_CredentialStateClassifier : public QObject {
    Q_OBJECT
private slots:
    // Each row names a fixture, the state it must give and the exact headline. An empty headline
    // means that the text is not compared; the general rules on its form still apply.
    void gcloudsMessages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<CredentialState>("expected");
        QTest::addColumn<QString>("headline");
        using S = CredentialState;
        QTest::newRow("offline") << "cli-offline.txt" << S::unreachable << "";
        QTest::newRow("offline, impersonating")
            << "cli-offline-impersonating.txt" << S::unreachable << "";
        // gcloud ends this one in "Please run: gcloud auth login" too.
        QTest::newRow("ADC offline") << "adc-offline.txt" << S::unreachable << "";
        // No account at all is none, not needsSignIn. The expected headline keeps the command in
        // parentheses but not the ERROR prefix.
        QTest::newRow("no account") << "cli-no-active-account.txt" << S::none
                                    << "(gcloud.auth.print-access-token) You do not currently "
                                       "have an active account selected.";
        QTest::newRow("no ADC file") << "adc-not-found.txt" << S::none << "";
        // Here an account is selected and only its credentials are missing, so the same command
        // gives needsSignIn instead of none.
        QTest::newRow("account without credentials")
            << "cli-no-credentials-for-account.txt" << S::needsSignIn
            << "(gcloud.auth.print-access-token) Your current active account [me@example.com] "
               "does not have any valid credentials";
        QTest::newRow("reauthentication") << "cli-reauth-required.txt" << S::needsSignIn << "";
        // An ERROR line that is nothing but "Please run:" takes the command.
        QTest::newRow("web login reauthentication")
            << "cli-web-login-reauth.txt" << S::needsSignIn
            << "(gcloud.auth.print-access-token) Please run: gcloud auth login to complete "
               "reauthentication.";
        QTest::newRow("invalid_grant") << "cli-invalid-grant.txt" << S::needsSignIn << "";
        QTest::newRow("ADC invalid_rapt") << "adc-invalid-rapt.txt" << S::needsSignIn << "";
        QTest::newRow("ADC revoked") << "adc-revoked.txt" << S::needsSignIn << "";
        // A refusal to impersonate is neither a network failure nor a missing sign-in, so it must
        // not be reported as either.
        QTest::newRow("impersonation refused")
            << "cli-impersonation-denied.txt" << S::unknown << "";
    }
    void gcloudsMessages()
    {
        QFETCH(QString, file);
        QFETCH(CredentialState, expected);
        QFETCH(QString, headline);
        // One outcome goes through both classify() and check(), which have to agree on the state.
        const auto outcome = failed(fixture(file));
        QCOMPARE(CredentialStateClassifier::classify(outcome), expected);
        const CredentialCheck check =
            CredentialStateClassifier::check(outcome, QDateTime::currentDateTimeUtc());
        QCOMPARE(check.state, expected);
        // One line, gcloud's ERROR line without its advice; the rest in details.
        QVERIFY(check.headline && !check.headline->contains(u'\n'));
        QVERIFY(!check.headline->contains(QStringLiteral("obtain new credentials")));
        // A colon at the end would mean that the headline introduces a command which was cut off
        // with the following line.
        QVERIFY(!check.headline->endsWith(u':'));
        if (!headline.isEmpty())
            QCOMPARE(*check.headline, headline);
        // Whatever the headline leaves out must still be found here, word for word.
        QVERIFY(check.details && check.details->contains(fixture(file)));
    }

    void outcomesWithoutAMessage()
    {
        using S = CredentialState;
        // Exit code 0 is enough for ok, even with empty stdout: the credential checks discard the
        // output, so no token can be expected in the result.
        QCOMPARE(CredentialStateClassifier::classify(GCloudResult{0, {}, {}}), S::ok);
        // No answer within the time limit counts as a network problem, whereas a gcloud that is
        // missing or a cancelled run says nothing about the credentials and gives unknown.
        QCOMPARE(CredentialStateClassifier::classify(
                     std::unexpected(AppError::timedOut("gcloud auth print-access-token", 60))),
                 S::unreachable);
        QCOMPARE(CredentialStateClassifier::classify(std::unexpected(AppError::gcloudNotFound())),
                 S::unknown);
        QCOMPARE(CredentialStateClassifier::classify(std::unexpected(AppError::cancelled())),
                 S::unknown);
        const CredentialCheck ok = CredentialStateClassifier::check(
            GCloudResult{0, {}, {}}, QDateTime::currentDateTimeUtc());
        QCOMPARE(ok.headline, std::nullopt);
    }

    // The real gcloud, offline, in a fresh directory: what the checks find
    // with nothing signed in, and with credentials it cannot refresh.
    void realGcloudOffline()
    {
        SKIP_WITHOUT_GCLOUD();
        TempGCloudDir directory;
        // The guard removes the variable even when a failing QVERIFY or QCOMPARE returns early, so
        // no later test inherits the temporary directory.
        qputenv("CLOUDSDK_CONFIG", directory.path().toUtf8());
        auto restore = qScopeGuard([] { qunsetenv("CLOUDSDK_CONFIG"); });
        ProcessExecutor executor(std::make_shared<GCloudPathResolver>(TempGCloudDir::gcloudPath()));
        // Runs gcloud anew on each call, so the result reflects what the directory holds at that
        // moment. The steps below build on each other and cannot be reordered.
        const auto check = [&](const GCloudCommand &command) {
            RunOptions options{.timeLimit = realGCloudLimit};
            options.discardsOutput = true;
            options.failureIsAnswer = true;
            auto task = executor.execute(command, options);
            return CredentialStateClassifier::classify(awaitTask(task, realGCloudLimit));
        };
        QCOMPARE(check(GCloudCommand::printAccessToken()), CredentialState::none);
        QCOMPARE(check(GCloudCommand::printADCAccessToken()), CredentialState::none);

        // Naming an account stores no credentials for it, which moves the first check from none to
        // needsSignIn.
        QVERIFY(directory.gcloud({"config", "set", "account", "me@example.com"}).exitCode == 0);
        QCOMPARE(check(GCloudCommand::printAccessToken()), CredentialState::needsSignIn);

        directory.write(QStringLiteral("application_default_credentials.json"), userCredentials);
        QProcess python;
        // Puts the same credentials into gcloud's own store, under the account selected above;
        // another name would leave that account without any. The table is created only if gcloud
        // has not done so yet, and without the commit the row would be lost when the script ends.
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); "
                 "db.execute('CREATE TABLE IF NOT EXISTS credentials (account_id TEXT PRIMARY KEY, "
                 "value BLOB)'); db.execute('INSERT OR REPLACE INTO credentials VALUES (?, ?)', "
                 "('me@example.com', sys.argv[2])); db.commit()"),
             directory.filePath(QStringLiteral("credentials.db")),
             QString::fromUtf8(userCredentials)});
        QVERIFY(python.waitForFinished() && python.exitCode() == 0);
        // Both checks now find a refresh token and fail only when gcloud tries to exchange it, so
        // neither may still say none or needsSignIn.
        QCOMPARE(check(GCloudCommand::printAccessToken()), CredentialState::unreachable);
        QCOMPARE(check(GCloudCommand::printADCAccessToken()), CredentialState::unreachable);
        // Impersonation adds another request, but the result must stay unreachable rather than
        // turn into the unknown of a refused impersonation.
        QVERIFY(directory
                    .gcloud({"config", "set", "auth/impersonate_service_account",
                             "deployer@p.iam.gserviceaccount.com"})
                    .exitCode == 0);
        QCOMPARE(check(GCloudCommand::printAccessToken()), CredentialState::unreachable);
    }
};

QTEST_GUILESS_MAIN(tst_CredentialStateClassifier)
#include "tst_CredentialStateClassifier.moc"
