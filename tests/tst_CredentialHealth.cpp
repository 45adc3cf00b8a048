// Credential health on a scripted gcloud: each state the two checks can
// reach, as the state object, the popup's card, the tray item's tooltip and
// attention and the notification show it; when the checks run (first load,
// a switch, the timer, a burst of reasons as one) and what they cost; a
// sign-in that completes clears the attention; what the checks keep for
// `corvel status`.
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TestNotificationServer.h"
#include "support/ViewFixtures.h"

#include "Corvel/ContextNotifier.h"
#include "Corvel/MenubarTitle.h"
#include "Desktop/SecretClipboard.h"
#include "GCloudStateManager/CredentialHealthFile.h"
#include "TarnwickUI/ADCStatusView.h"
#include "TarnwickUI/ActiveContextView.h"
#include "TarnwickUI/ProgressRow.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString me = QStringLiteral("me@example.com");
const QString adcFile = QStringLiteral("/fake/gcloud/application_default_credentials.json");

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(CORVEL_FIXTURES_DIR "/credential-messages/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// An answer of gcloud: success, or a failure with a recorded message.
ScriptedExecutor::Answer answerFrom(const QString &file)
{
    return file.isEmpty() ? ScriptedExecutor::success() : ScriptedExecutor::exit(1, fixture(file));
}

// Signed in as `me`, with the user's own ADC; the checks on at once.
void signIn(StateHarness &h)
{
    h.reader.active().account = me;
    h.reader.active().project = QStringLiteral("acme-dev");
    h.reader.authenticatedAccounts = {me};
    h.reader.adcState =
        ADCState{.type = ADCType::userCredentials, .isValid = true, .path = adcFile};
    h.state.setCredentialCheckDelay(0ms);
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"acme-dev", "Dev"}})));
}

} // namespace

Q_DECLARE_METATYPE(CredentialState)

class tst_CredentialHealth : public QObject {
    Q_OBJECT
private slots:
    void eachStateIsReachedAndShown_data()
    {
        QTest::addColumn<QString>("cliAnswer");
        QTest::addColumn<QString>("adcAnswer");
        QTest::addColumn<CredentialState>("cli");
        QTest::addColumn<CredentialState>("adc");
        QTest::addColumn<QString>("cliLine"); // empty: hidden
        QTest::addColumn<QString>("adcLine");
        QTest::addColumn<QString>("toolTipLine"); // empty: no attention
        using S = CredentialState;
        QTest::newRow("both work") << ""
                                   << "" << S::ok << S::ok << ""
                                   << ""
                                   << "";
        QTest::newRow("ADC needs a sign-in")
            << ""
            << "adc-invalid-rapt.txt" << S::ok << S::needsSignIn << ""
            << "ADC needs a new sign-in"
            << "ADC needs a new sign-in";
        QTest::newRow("gcloud needs a sign-in")
            << "cli-reauth-required.txt"
            << "" << S::needsSignIn << S::ok << "gcloud needs a new sign-in"
            << ""
            << "gcloud needs a new sign-in";
        QTest::newRow("both need one")
            << "cli-invalid-grant.txt"
            << "adc-revoked.txt" << S::needsSignIn << S::needsSignIn << "gcloud needs a new sign-in"
            << "ADC needs a new sign-in"
            << "gcloud and ADC need a new sign-in";
        // No network is no sign-in problem: said quietly, no attention.
        QTest::newRow("offline") << "cli-offline.txt"
                                 << "adc-offline.txt" << S::unreachable << S::unreachable
                                 << "gcloud: Google not reachable, sign-in not checked"
                                 << "ADC: Google not reachable, sign-in not checked"
                                 << "";
        QTest::newRow("an answer nobody expects") << "cli-impersonation-denied.txt"
                                                  << "" << S::unknown << S::ok << ""
                                                  << ""
                                                  << "";
    }
    void eachStateIsReachedAndShown()
    {
        QFETCH(QString, cliAnswer);
        QFETCH(QString, adcAnswer);
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        TestNotificationServer server;
        QVERIFY(server.start());
        StateHarness h;
        signIn(h);
        h.executor.answer(GCloudCommand::printAccessToken(), answerFrom(cliAnswer));
        h.executor.answer(GCloudCommand::printADCAccessToken(), answerFrom(adcAnswer));
        ContextNotifier notifier(h.state, h.settings);
        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ViewFixtures::show(card);

        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_VERIFY(h.state.credentialHealth().adc.checkedAt.has_value());
        const CredentialHealth &health = h.state.credentialHealth();
        QTEST(health.cli.state, "cli");
        QTEST(health.adc.state, "adc");
        QCOMPARE(health.account, me);
        QCOMPARE(health.adcPath, adcFile);

        // The card: one line each, with Sign in where a sign-in helps.
        const auto line = [&](const QString &name) {
            auto *widget = ViewFixtures::child<QWidget>(card, name);
            return widget->isVisible()
                       ? ViewFixtures::child<QLabel>(card, name + QStringLiteral("Text"))->text()
                       : QString();
        };
        QTEST(line(QStringLiteral("cliCredentials")), "cliLine");
        QTEST(line(QStringLiteral("adcCredentials")), "adcLine");
        QCOMPARE(ViewFixtures::child<QToolButton>(card, QStringLiteral("adcCredentialsSignIn"))
                     ->isVisible(),
                 health.adc.state == CredentialState::needsSignIn);

        // The tray item: attention and one line only for a needed sign-in.
        QFETCH(QString, toolTipLine);
        QCOMPARE(MenubarTitle::needsAttention(std::nullopt, health), !toolTipLine.isEmpty());
        QCOMPARE(MenubarTitle::signInLine(health).value_or(QString()), toolTipLine);
        QCOMPARE(MenubarTitle::toolTipDescription(std::nullopt, std::nullopt, health)
                     .value_or(QString()),
                 toolTipLine);

        // The notification, with its Sign in, only when a sign-in is needed.
        if (toolTipLine.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(server.shown().size(), 0);
        } else {
            QTRY_COMPARE(server.shown().size(), 1);
            QCOMPARE(server.shown().first().summary, toolTipLine);
            QCOMPARE(server.shown().first().actions,
                     (QStringList{QStringLiteral("default"), QStringLiteral("Sign in")}));
            QVERIFY(!server.shown().first().body.contains(u'\n'));
        }
    }

    // Sign in from the notification and from the card: gcloud's own sign-in
    // for the CLI, then a check, which clears the attention.
    void aCompletedSignInClearsTheAttention()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        TestNotificationServer server;
        QVERIFY(server.start());
        StateHarness h;
        signIn(h);
        h.executor.answer(GCloudCommand::printAccessToken(),
                          answerFrom(QStringLiteral("cli-reauth-required.txt")));
        ContextNotifier notifier(h.state, h.settings);
        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_COMPARE(h.state.credentialHealth().cli.state, CredentialState::needsSignIn);
        QTRY_COMPARE(server.shown().size(), 1);

        // The sign-in "completes": gcloud's token works from now on.
        h.executor.answer(GCloudCommand::login(),
                          {.outcome = GCloudResult{}, .delay = 50ms, .sideEffect = [&h] {
                               h.executor.answer(GCloudCommand::printAccessToken(),
                                                 ScriptedExecutor::success());
                           }});
        QSignalSpy requested(&notifier, &ContextNotifier::signInRequested);
        server.click(server.shown().first().id);
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toBool(), true);
        auto signingIn = h.state.triggerLogin();
        QTRY_VERIFY(h.state.isSigningIn() || h.executor.count(GCloudCommand::login()) == 1);
        awaitTask(signingIn);
        QCOMPARE(h.executor.count(GCloudCommand::login()), 1);
        // The sign-in waits for the browser: no time limit, cancellable.
        QVERIFY(h.executor.optionsOfLast(GCloudCommand::login())->cancellation);
        QCOMPARE(h.state.credentialHealth().cli.state, CredentialState::ok);
        QVERIFY(!MenubarTitle::needsAttention(std::nullopt, h.state.credentialHealth()));
        // The news of the needed sign-in is withdrawn.
        QTRY_COMPARE(server.closed(), QList<uint>{server.shown().first().id});
    }

    void theCardsSignInRunsGcloudsLoginAndCancels()
    {
        StateHarness h;
        signIn(h);
        h.executor.answer(GCloudCommand::printAccessToken(),
                          answerFrom(QStringLiteral("cli-no-credentials-for-account.txt")));
        h.executor.answer(GCloudCommand::login(), ScriptedExecutor::never());
        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ViewFixtures::show(card);
        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_COMPARE(h.state.credentialHealth().cli.state, CredentialState::needsSignIn);
        auto *signIn =
            ViewFixtures::child<QToolButton>(card, QStringLiteral("cliCredentialsSignIn"));
        QVERIFY(signIn->isVisible());
        QCOMPARE(signIn->text(), QStringLiteral("Sign in"));
        signIn->click();
        QTRY_VERIFY(h.state.isSigningIn());
        QCOMPARE(h.executor.executed.last(), GCloudCommand::login());
        QCOMPARE(signIn->text(), QStringLiteral("Cancel"));
        signIn->click();
        QTRY_VERIFY(!h.state.isSigningIn());
        QCOMPARE(signIn->text(), QStringLiteral("Sign in"));
    }

    // gcloud's sign-in and the ADC's are two: each line and section speaks of
    // its own, and Cancel gives up only its own.
    void eachSignInIsToldWhereItBelongs()
    {
        StateHarness h;
        signIn(h);
        h.executor.answer(GCloudCommand::printAccessToken(),
                          answerFrom(QStringLiteral("cli-reauth-required.txt")));
        h.executor.answer(GCloudCommand::printADCAccessToken(),
                          answerFrom(QStringLiteral("adc-revoked.txt")));
        h.executor.answer(GCloudCommand::login(), ScriptedExecutor::never());
        h.executor.answer(GCloudCommand::applicationDefaultLogin(), ScriptedExecutor::never());
        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ADCStatusView adcSection(h.state);
        ViewFixtures::show(card);
        ViewFixtures::show(adcSection);
        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_VERIFY(h.state.credentialHealth().adc.checkedAt.has_value());
        auto *cli = ViewFixtures::child<QToolButton>(card, QStringLiteral("cliCredentialsSignIn"));
        auto *adc = ViewFixtures::child<QToolButton>(card, QStringLiteral("adcCredentialsSignIn"));
        auto *adcWaiting = ViewFixtures::child<ProgressRow>(adcSection, "signInProgress");
        const auto texts = [&] { return QStringList{cli->text(), adc->text()}; };
        QCOMPARE(texts(), (QStringList{"Sign in", "Sign in"}));

        cli->click();
        QTRY_COMPARE(h.executor.running, 1);
        QCOMPARE(texts(), (QStringList{"Cancel", "Sign in"}));
        QVERIFY(!adcWaiting->isVisible());

        adc->click();
        QTRY_COMPARE(h.executor.running, 2);
        QCOMPARE(h.executor.executed.last(), GCloudCommand::applicationDefaultLogin());
        QCOMPARE(texts(), (QStringList{"Cancel", "Cancel"}));
        QVERIFY(adcWaiting->isVisible());

        // The ADC section's Cancel ends the ADC's sign-in alone.
        ViewFixtures::child<QPushButton>(adcSection, "cancelSignIn")->click();
        QTRY_COMPARE(h.executor.running, 1);
        QCOMPARE(texts(), (QStringList{"Cancel", "Sign in"}));
        QVERIFY(!adcWaiting->isVisible());
        QVERIFY(h.state.isSigningIn());
        cli->click();
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(texts(), (QStringList{"Sign in", "Sign in"}));
    }

    // Nothing to check without an account or an ADC file: no gcloud run.
    void nothingSignedInIsNoneWithoutAnyRun()
    {
        StateHarness h;
        h.state.setCredentialCheckDelay(0ms);
        h.executor.answer(GCloudCommand::listProjects(),
                          ScriptedExecutor::exit(1, fixture("cli-no-active-account.txt")));
        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ViewFixtures::show(card);
        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_VERIFY(h.state.credentialHealth().cli.checkedAt.has_value());
        QCOMPARE(h.state.credentialHealth().cli.state, CredentialState::none);
        QCOMPARE(h.state.credentialHealth().adc.state, CredentialState::none);
        QCOMPARE(h.executor.count(GCloudCommand::printAccessToken()), 0);
        QCOMPARE(h.executor.count(GCloudCommand::printADCAccessToken()), 0);
        QVERIFY(!MenubarTitle::needsAttention(std::nullopt, h.state.credentialHealth()));
        QCOMPARE(ViewFixtures::child<QLabel>(card, QStringLiteral("cliCredentialsText"))->text(),
                 QStringLiteral("Not signed in to gcloud"));
        QVERIFY(ViewFixtures::child<QToolButton>(card, QStringLiteral("cliCredentialsSignIn"))
                    ->isVisible());
        QVERIFY(!ViewFixtures::child<QWidget>(card, QStringLiteral("adcCredentials"))->isVisible());
    }

    // When the checks run: after the first load, after a switch made
    // elsewhere, on the timer, and once for a burst of reasons; never
    // before they are turned on. The token goes to the null device.
    void whenTheChecksRun()
    {
        StateHarness h;
        signIn(h);
        const auto checks = [&h] { return h.executor.count(GCloudCommand::printAccessToken()); };
        awaitTask(h.state.reload());
        QTest::qWait(50);
        QCOMPARE(checks(), 0);

        h.state.setCredentialCheckDelay(30ms);
        h.state.startWatching();
        h.state.startCheckingCredentials();
        QTRY_COMPARE(checks(), 1);
        QCOMPARE(h.executor.count(GCloudCommand::printADCAccessToken()), 1);
        const RunOptions options = *h.executor.optionsOfLast(GCloudCommand::printAccessToken());
        QVERIFY(options.discardsOutput);
        QVERIFY(options.failureIsAnswer);
        QVERIFY(options.timeLimit);

        // Three reasons within the delay give one check.
        h.state.checkCredentialsSoon();
        h.state.checkCredentialsSoon();
        h.state.checkCredentialsSoon();
        QTRY_COMPARE(checks(), 2);
        QTest::qWait(100);
        QCOMPARE(checks(), 2);

        // A switch of account in a terminal: the old checks say nothing now.
        QList<CredentialState> seen;
        connect(&h.state, &AuthStateManager::credentialHealthChanged, this,
                [&] { seen.append(h.state.credentialHealth().cli.state); });
        h.reader.active().account = QStringLiteral("other@example.com");
        h.watcher.notifyChange();
        QTRY_COMPARE(checks(), 3);
        QTRY_COMPARE(seen, (QList{CredentialState::unknown, CredentialState::ok}));
        QCOMPARE(h.state.credentialHealth().account, QStringLiteral("other@example.com"));
        QCOMPARE(h.state.credentialHealth().cli.state, CredentialState::ok);

        // The timer: the interval in (shortened) minutes.
        h.clock.setMinuteLength(10ms);
        h.settings.setCredentialCheckMinutes(15);
        h.state.checkCredentialsSoon();
        QTRY_COMPARE(checks(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(checks(), 5, 5000);
        h.state.stopWatching();
    }

    // What `corvel status` reads: the last checks, for the credentials they
    // were made for, until they are old.
    void theChecksAreKeptForStatus()
    {
        QTemporaryDir cache;
        CredentialHealthFile file(cache.filePath(QStringLiteral("corvel/credentials.json")));
        StateHarness h;
        signIn(h);
        h.executor.answer(GCloudCommand::printADCAccessToken(),
                          answerFrom(QStringLiteral("adc-invalid-rapt.txt")));
        h.state.setCredentialHealthFile(&file);
        h.state.startCheckingCredentials();
        awaitTask(h.state.reload());
        QTRY_VERIFY(file.load().has_value());
        const CredentialHealthFile::Saved saved = *file.load();
        // States, headlines and times (to the second); gcloud's whole message stays in memory.
        const CredentialHealth &checked = h.state.credentialHealth();
        QCOMPARE(saved.health.cli.state, CredentialState::ok);
        QCOMPARE(saved.health.adc.state, CredentialState::needsSignIn);
        QCOMPARE(saved.health.adc.headline, checked.adc.headline);
        QCOMPARE(saved.health.adc.details, std::nullopt);
        QCOMPARE(saved.health.adc.checkedAt->toSecsSinceEpoch(),
                 checked.adc.checkedAt->toSecsSinceEpoch());
        QCOMPARE(saved.health.account, me);
        QCOMPARE(saved.health.adcPath, adcFile);
        // Two intervals of the default hour, and a margin.
        QCOMPARE(saved.health.adc.checkedAt->secsTo(saved.staleAfter), 2 * 3600 + 300);

        const QDateTime now = *saved.health.adc.checkedAt;
        const auto current = [&](const std::optional<QString> &account,
                                 const std::optional<QString> &adcPath, const QDateTime &at) {
            return CredentialHealthFile::current(saved, account, std::nullopt, adcPath, at);
        };
        QCOMPARE(current(me, adcFile, now).adc.state, CredentialState::needsSignIn);
        QCOMPARE(current(me, adcFile, now).cli.state, CredentialState::ok);
        // Another account in this shell: its gcloud is not what was checked.
        QCOMPARE(current(QStringLiteral("b@example.com"), adcFile, now).cli.state,
                 CredentialState::unknown);
        QCOMPARE(current(QStringLiteral("b@example.com"), adcFile, now).adc.state,
                 CredentialState::needsSignIn);
        QCOMPARE(current(me, QStringLiteral("/elsewhere.json"), now).adc.state,
                 CredentialState::unknown);
        QCOMPARE(current(me, adcFile, saved.staleAfter.addSecs(1)).cli.state,
                 CredentialState::unknown);
        QCOMPARE(current(me, adcFile, saved.staleAfter.addSecs(1)).cli.checkedAt, std::nullopt);

        // A damaged file is none.
        QFile damaged(file.filePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(R"({"cli": {"state": "fine"}})");
        damaged.close();
        QCOMPARE(file.load(), std::nullopt);
    }

    // gcloud gives a token for an audience to service accounts only: the
    // field is off for a person's own credentials (its tooltip says why), on
    // while gcloud impersonates, and the audience is kept per project.
    void theAudienceIsOfferedWhereGcloudTakesOne()
    {
        StateHarness h;
        signIn(h);
        ViewFixtures::reload(h);
        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ViewFixtures::show(card);
        auto *audience = ViewFixtures::child<QLineEdit>(card, QStringLiteral("audienceField"));
        QVERIFY(!audience->isEnabled());
        QVERIFY(audience->toolTip().contains(QStringLiteral("service accounts only")));

        const QString sa = QStringLiteral("deployer@acme-dev.iam.gserviceaccount.com");
        h.reader.active().impersonateServiceAccount = sa;
        ViewFixtures::reload(h);
        QVERIFY(audience->isEnabled());
        const GCloudCommand command =
            GCloudCommand::printIdentityToken(QStringLiteral("https://svc.run.app"), sa);
        h.executor.answer(command, ScriptedExecutor::success(QStringLiteral("token\n")));
        audience->setText(QStringLiteral(" https://svc.run.app "));
        ViewFixtures::child<QToolButton>(card, QStringLiteral("copyButton"))->click();
        QTRY_COMPARE(h.executor.count(command), 1);
        QCOMPARE(h.settings.identityTokenAudience(QStringLiteral("acme-dev")),
                 QStringLiteral("https://svc.run.app"));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("token"));

        // Another project has its own (none yet); coming back brings it again.
        h.reader.active().project = QStringLiteral("acme-prod");
        ViewFixtures::reload(h);
        QCOMPARE(audience->text(), QString());
        h.reader.active().project = QStringLiteral("acme-dev");
        ViewFixtures::reload(h);
        QCOMPARE(audience->text(), QStringLiteral("https://svc.run.app"));
        QGuiApplication::clipboard()->clear();
    }

    // corvel status reads the kept checks (it never runs gcloud): "auth" in
    // --json, {auth} in --format, unknown for other credentials or old checks.
    void statusCarriesTheLastChecks()
    {
        TempGCloudDir gcloud;
        gcloud.writeActiveConfig("default");
        gcloud.writeConfiguration(QStringLiteral("default"), "[core]\naccount = me@example.com\n");
        gcloud.write(QStringLiteral("application_default_credentials.json"),
                     R"({"type": "authorized_user", "client_id": "x", "client_secret": "y",
                         "refresh_token": "z"})");
        QTemporaryDir cache;
        CredentialHealthFile file(cache.filePath(QStringLiteral("corvel/credentials.json")));
        const QDateTime checkedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        const auto save = [&](CredentialState adc, const QDateTime &staleAfter) {
            const CredentialHealth health{
                .cli = {.state = CredentialState::ok, .checkedAt = checkedAt},
                .adc = {.state = adc, .checkedAt = checkedAt, .headline = QStringLiteral("x")},
                .account = me,
                .adcPath = gcloud.filePath(QStringLiteral("application_default_credentials.json"))};
            QVERIFY(file.save({.health = health, .staleAfter = staleAfter}));
        };
        QProcessEnvironment environment = gcloud.environment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        const auto status = [&](const QStringList &arguments) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(QStringLiteral(CORVEL_BINARY), QStringList{"status"} + arguments);
            if (!process.waitForFinished(10000) || process.exitCode() != 0)
                qFatal("corvel status failed");
            return process.readAllStandardOutput();
        };
        const auto auth = [&] {
            return QJsonDocument::fromJson(status({"--json"})).object().value("auth").toObject();
        };
        const auto state = [&](const char *which) {
            return auth().value(which).toObject().value("state").toString();
        };

        save(CredentialState::needsSignIn, checkedAt.addSecs(3600));
        QCOMPARE(state("cli"), QStringLiteral("ok"));
        QCOMPARE(state("adc"), QStringLiteral("needs_sign_in"));
        QCOMPARE(auth().value("adc").toObject().value("checkedAt").toString(),
                 checkedAt.toString(Qt::ISODate));
        QCOMPARE(status({"--format", "{auth}"}), QByteArray("ADC: sign in\n"));
        QCOMPARE(status({"--format", "[{auth}]"}), QByteArray("[ADC: sign in]\n"));

        // All is well: {auth} is empty.
        save(CredentialState::ok, checkedAt.addSecs(3600));
        QCOMPARE(status({"--format", "[{auth}]"}), QByteArray("\n"));

        // Another account in this shell: its credentials were not checked.
        save(CredentialState::needsSignIn, checkedAt.addSecs(3600));
        environment.insert(QStringLiteral("CLOUDSDK_CORE_ACCOUNT"),
                           QStringLiteral("b@example.com"));
        QCOMPARE(state("cli"), QStringLiteral("unknown"));
        QCOMPARE(state("adc"), QStringLiteral("needs_sign_in"));
        environment.remove(QStringLiteral("CLOUDSDK_CORE_ACCOUNT"));

        // Old checks, or none: unknown, with no time.
        save(CredentialState::needsSignIn, checkedAt.addSecs(10));
        QCOMPARE(state("adc"), QStringLiteral("unknown"));
        QVERIFY(auth().value("adc").toObject().value("checkedAt").isNull());
        QFile::remove(file.filePath());
        QCOMPARE(state("cli"), QStringLiteral("unknown"));
        QCOMPARE(status({"--format", "[{auth}]"}), QByteArray("\n"));
    }
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_CredentialHealth test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_CredentialHealth.moc"
