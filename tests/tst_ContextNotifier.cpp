// The desktop notifications about the gcloud context, received by a
// notification server on a private session bus: which changes are news (a
// table), each kind shown once and replaced, withdrawn when stale, turned off
// in the settings, and a click opening Corvel.
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "support/StateHarness.h"
#include "support/TestNotificationServer.h"

#include "CLI/CredentialStateClassifier.h"
#include "Corvel/ContextNotifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

// QTest keeps the cells of a data table by meta type, so Text has to be known to the meta type
// system before it can be a column and be fetched again by QFETCH.
Q_DECLARE_METATYPE(ContextNotifier::Text)

using namespace std::chrono_literals;

namespace {

// Each value is marked as coming from the configuration, and the account has a default, so two
// contexts built here differ just in the names passed. A table row can thus change one thing at a
// time.
AuthContext contextIn(const QString &configuration, const QString &project,
                      const QString &account = QStringLiteral("me@acme.com"))
{
    AuthContext context;
    context.activeConfigurationName = SourcedValue{configuration, ValueSource::configuration};
    context.properties.project = SourcedValue{project, ValueSource::configuration};
    context.properties.account = SourcedValue{account, ValueSource::configuration};
    return context;
}

// A credential check failed with gcloud's stderr as recorded in the fixture.
CredentialCheck failedCheck(const QString &file)
{
    QFile recorded(QStringLiteral(CORVEL_FIXTURES_DIR "/credential-messages/") + file);
    // A missing fixture ends the whole program. This helper runs while table rows are being built,
    // and going on with an empty text would have the classifier judge a message gcloud did not
    // give.
    if (!recorded.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(recorded.fileName()));
    const GCloudResult result{1, {}, QString::fromUtf8(recorded.readAll())};
    return CredentialStateClassifier::check(result, QDateTime::currentDateTimeUtc());
}

} // namespace

class tst_ContextNotifier : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot before the others, then runs the rest in the order declared here. A
    // slot ending in _data fills the table for the slot of the same name without that ending.
    void initTestCase();
    void whichOutsideChangesAreNews_data();
    void whichOutsideChangesAreNews();
    void theBodyIsGCloudsMessageWithoutItsCommand_data();
    void theBodyIsGCloudsMessageWithoutItsCommand();
    void eachKindIsShownAndCanBeTurnedOff();
    void aFailedBackgroundRefreshIsToldOnceAndWithdrawnAfterASuccess();
};

void tst_ContextNotifier::initTestCase()
{
    // A skip in initTestCase() skips the whole class, so without a private bus the two table tests
    // do not run either, although they make their texts without a notification server.
    if (!PrivateSessionBus::isActive())
        QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
}

void tst_ContextNotifier::whichOutsideChangesAreNews_data()
{
    QTest::addColumn<AuthContext>("previous");
    QTest::addColumn<AuthContext>("current");
    QTest::addColumn<QString>("summary"); // empty: no notification

    const AuthContext dev = contextIn("dev", "acme-dev");
    const AuthContext prod = contextIn("prod", "acme-prod");
    // The suggested rule looks for *prod* in the project: acme-dev does not match it and acme-prod
    // does, so this is an entry, and the rule's label PROD goes into the summary.
    QTest::newRow("into a marked context") << dev << prod << "gcloud is now in PROD";
    QTest::newRow("out of it") << prod << dev << "";
    QTest::newRow("between unmarked ones") << dev << contextIn("test", "acme-test") << "";
    // The same rule matches before and after, yet acme-prod-eu is another project than acme-prod,
    // so staying under one rule is not enough to keep quiet.
    QTest::newRow("to another marked project")
        << prod << contextIn("prod", "acme-prod-eu") << "gcloud is now in PROD";
    QTest::newRow("another account in the marked project")
        << prod << contextIn("prod", "acme-prod", "ci@acme.com") << "gcloud is now in PROD";
    // A copy of prod in which configuration, project and account are the same and the quota
    // project of the ADC alone differs. That is no entry into a marked context.
    AuthContext quotaChanged = prod;
    quotaChanged.adcState.quotaProject = QStringLiteral("billing");
    QTest::newRow("only the ADC changed there") << prod << quotaChanged << "";
    // Both rules match here: staging by the configuration name at index 0, acme-prod by the
    // project at index 1. The earlier one gives the label, so the summary says STG and not PROD.
    QTest::newRow("the first rule decides")
        << dev << contextIn("staging", "acme-prod") << "gcloud is now in STG";
}

void tst_ContextNotifier::whichOutsideChangesAreNews()
{
    QFETCH(AuthContext, previous);
    QFETCH(AuthContext, current);
    QFETCH(QString, summary);
    // The order carries meaning for the last row of the table. The staging rule has confirmSwitch
    // off and is still expected to notify, so asking before a switch and telling of an outside
    // change are separate matters.
    const QList<ContextRule> rules{
        ContextRule{.target = ContextRule::Target::configuration,
                    .pattern = "staging",
                    .color = RuleColor::yellow,
                    .label = "STG",
                    .confirmSwitch = false},
        ContextRule::suggested(),
    };
    // No notification comes back as an empty optional. It is turned into an empty summary, which
    // is how the table writes that case.
    const auto text = ContextNotifier::guardedContextEntered(previous, current, rules);
    QCOMPARE(text ? text->summary : QString(), summary);
}

void tst_ContextNotifier::theBodyIsGCloudsMessageWithoutItsCommand_data()
{
    QTest::addColumn<ContextNotifier::Text>("text");
    QTest::addColumn<QString>("body");

    // Fills one half of the health with the failed check and leaves the other at its default. The
    // two flags are opposites, so exactly one of gcloud and the ADC is said to need a sign-in.
    const auto signInNeeded = [](bool cli, const QString &file) {
        CredentialHealth health;
        (cli ? health.cli : health.adc) = failedCheck(file);
        return ContextNotifier::signInNeeded(cli, !cli, health);
    };
    QTest::newRow("gcloud needs a sign-in")
        << signInNeeded(true, "cli-no-credentials-for-account.txt")
        << "Your current active account [me@example.com] does not have any valid credentials";
    QTest::newRow("the ADC need a sign-in")
        << signInNeeded(false, "adc-revoked.txt")
        << "There was a problem refreshing your current auth tokens: ('invalid_grant: Token has "
           "been expired or revoked.', {'error': 'invalid_grant', 'error_description': 'Token has "
           "been expired or revoked.'})";
    const auto refreshFailed = [](const QString &stderrText) {
        return ContextNotifier::refreshFailed(AppError::commandFailed(1, stderrText));
    };
    // The body is cut down in steps: the WARNING line goes, then "ERROR: ", then the bracketed
    // command, which leaves "network down".
    QTest::newRow("a refresh failed")
        << refreshFailed("WARNING: old Python\nERROR: (gcloud.projects.list) network down\n")
        << "network down";
    // gcloud names no command when it could not tell which was meant.
    QTest::newRow("gcloud alone") << refreshFailed("ERROR: (gcloud) Invalid choice: 'projetcs'.\n")
                                  << "Invalid choice: 'projetcs'.";
    // The bracket does not begin with gcloud, so it is part of the message. Just "ERROR: " is
    // taken off.
    QTest::newRow("brackets that name no gcloud command stay")
        << refreshFailed("ERROR: (see the log) it failed\n") << "(see the log) it failed";
    // A timeout has no stderr to cut down. The sentence is made from the command and the 60
    // seconds, and the command name at its start has to survive.
    QTest::newRow("not gcloud's own error")
        << ContextNotifier::refreshFailed(AppError::timedOut("gcloud projects list", 60))
        << "gcloud projects list did not answer within 60 seconds and was stopped.";
}

// gcloud opens each error with the command that failed, "(gcloud.auth.
// print-access-token)": words that say nothing to a reader of a notification.
void tst_ContextNotifier::theBodyIsGCloudsMessageWithoutItsCommand()
{
    QFETCH(ContextNotifier::Text, text);
    // QTEST fetches the expected value from the column named "body" by itself, so there is no
    // QFETCH for it.
    QTEST(text.body, "body");
}

// One server, state and notifier live through all the steps, and the count of shown notifications
// grows from step to step: 1 after the outside switch, 2 after the sign-in, 3 after its
// replacement, and still 3 at the end. Steps cannot be moved or dropped without changing the
// counts after them.
void tst_ContextNotifier::eachKindIsShownAndCanBeTurnedOff()
{
    TestNotificationServer server;
    QVERIFY(server.start());
    StateHarness h;
    h.reader.activeName = QStringLiteral("dev");
    h.reader.configurations[QStringLiteral("dev")] = {QStringLiteral("acme-dev"), {}, {}, {}, {}};
    h.reader.configurations[QStringLiteral("prod")] = {QStringLiteral("acme-prod"), {}, {}, {}, {}};
    h.settings.setContextRules({ContextRule::suggested()});
    ContextNotifier notifier(h.state, h.settings);
    QSignalSpy opened(&notifier, &ContextNotifier::openRequested);
    // The first load is awaited so that dev is the known context before watching starts. The later
    // switch to prod is measured against it, and the load itself must not be told, as the count of
    // 1 below shows.
    awaitTask(h.state.reload());
    h.state.startWatching();

    // gcloud switched in a terminal into the marked project.
    h.reader.activeName = QStringLiteral("prod");
    // Changing the reader alone tells nobody. This call plays the part of the file watcher
    // reporting a change on disk.
    h.watcher.notifyChange();
    QTRY_COMPARE(server.shown().size(), 1);
    const TestNotificationServer::Notification entered = server.shown().at(0);
    QCOMPARE(entered.summary, QString("gcloud is now in PROD"));
    QCOMPARE(entered.body, QString("Changed outside Corvel: configuration prod, project "
                                   "acme-prod. Project acme-prod matches *prod*."));
    // In the desktop notification protocol actions are pairs of a key and a label, and the key
    // "default" is the one invoked by a click on the notification itself.
    QCOMPARE(entered.actions, (QStringList{"default", "Open Corvel"}));
    server.click(entered.id);
    QTRY_COMPARE(opened.count(), 1);

    // Corvel's own switch is no news.
    h.reader.activeName = QStringLiteral("dev");
    // The way back to dev leaves the marked project, which is no news. That puts prod in reach
    // again for a switch made by Corvel itself.
    h.watcher.notifyChange();
    awaitTask(h.state.activateConfiguration(QStringLiteral("prod")));
    // An absence cannot be polled for, so the test gives a late notification time to arrive and
    // then looks at the count.
    QTest::qWait(100);
    QCOMPARE(server.shown().size(), 1);

    // A completed sign-in.
    awaitTask(h.state.triggerADCLogin());
    QTRY_COMPARE(server.shown().size(), 2);
    QCOMPARE(server.shown().at(1).summary, QString("Signed in"));
    QCOMPARE(server.shown().at(1).body, QString("Application Default Credentials are ready."));
    // A second replaces the first of its kind.
    awaitTask(h.state.setImpersonation(QStringLiteral("sa@acme-prod.iam.gserviceaccount.com"),
                                       ImpersonationMode::adcOnly));
    QTRY_COMPARE(server.shown().size(), 3);
    // The server lists a replacement as a further entry, so the list grows while the id stays that
    // of the sign-in notification before it.
    QCOMPARE(server.shown().at(2).id, server.shown().at(1).id);
    QCOMPARE(server.shown().at(2).body, QString("Application Default Credentials now impersonate "
                                                "sa@acme-prod.iam.gserviceaccount.com."));

    // Turned off, each kind stays quiet.
    h.settings.setNotifies(NotificationKind::signInCompleted, false);
    h.settings.setNotifies(NotificationKind::guardedContextEntered, false);
    awaitTask(h.state.triggerADCLogin());
    h.reader.activeName = QStringLiteral("dev");
    h.watcher.notifyChange();
    h.reader.activeName = QStringLiteral("prod");
    h.watcher.notifyChange();
    QTest::qWait(200);
    QCOMPARE(server.shown().size(), 3);
    h.state.stopWatching();
}

// The failures come from swapping the scripted answer for the project list while the state
// refreshes by itself on a shortened clock.
void tst_ContextNotifier::aFailedBackgroundRefreshIsToldOnceAndWithdrawnAfterASuccess()
{
    TestNotificationServer server;
    QVERIFY(server.start());
    StateHarness h;
    h.reader.active().account = QStringLiteral("me@example.com");
    ContextNotifier notifier(h.state, h.settings);
    const ScriptedExecutor::Answer listed =
        ScriptedExecutor::success(projectListJson({{"p", "P"}}));
    h.executor.answer(GCloudCommand::listProjects(), listed);
    awaitTask(h.state.reload());
    // From here on the project list fails. The reload above has already had its good answer.
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: network down\nadvice\n")));
    // The list just loaded has to grow older than its cache lifetime, or a refresh could use it
    // and not ask gcloud again.
    h.clock.advance(AuthStateManager::projectCacheTTL);
    // With a minute lasting 20 ms and an interval of one minute, refreshes follow each other about
    // every 20 ms of real time.
    h.clock.setMinuteLength(20ms);
    h.settings.setRefreshIntervalMinutes(1);
    h.state.startWatching();
    // The count includes the listing by reload(), so by the fourth call the background refresh has
    // asked more than once.
    QTRY_VERIFY_WITH_TIMEOUT(h.executor.count(GCloudCommand::listProjects()) >= 4, 5000);
    // Told once for the run of failures.
    QCOMPARE(server.shown().size(), 1);
    QCOMPARE(server.shown().at(0).summary, QString("Corvel could not refresh the gcloud context"));
    // "ERROR: " is removed and the line break between the two lines becomes a space.
    QCOMPARE(server.shown().at(0).body, QString("network down advice"));

    h.executor.answer(GCloudCommand::listProjects(), listed);
    // A success withdraws the notification: the one id closed is that of the one shown.
    QTRY_COMPARE_WITH_TIMEOUT(server.closed(), QList<uint>{server.shown().at(0).id}, 5000);
    h.state.stopWatching();
    // Stopping the watch may leave a refresh under way. It has to end before the answers change,
    // or it could mix with the next phase.
    QTRY_VERIFY(!h.state.isLoading());

    // Turned off: a new failure is not told.
    h.settings.setNotifies(NotificationKind::refreshFailed, false);
    h.clock.advance(AuthStateManager::projectCacheTTL);
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: down again\n")));
    h.state.startWatching();
    // The server is to hear nothing, so the failure is awaited on the state instead.
    QTRY_VERIFY_WITH_TIMEOUT(h.state.lastRefreshError().has_value(), 5000);
    h.state.stopWatching();
    QTRY_VERIFY(!h.state.isLoading());
    QCOMPARE(server.shown().size(), 1);
}

int main(int argc, char **argv)
{
    // Which session bus is used has to be settled before anything in the process connects to one.
    // That is why this test has its own main() in place of a QTest macro.
    PrivateSessionBus::ensure(argc, argv);
    QCoreApplication app(argc, argv);
    tst_ContextNotifier test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ContextNotifier.moc"
