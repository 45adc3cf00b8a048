// The state object's operations (switching, configurations, impersonation,
// ADC, tokens) against a scripted gcloud: which commands run in which order,
// what a failing step skips, and what the state holds afterwards.
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/StateHarness.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

using Kind = GCloudCommand::Kind;
using Operation = std::function<QCoro::Task<>(AuthStateManager &)>;

// The active account of the loaded state; userB is the other signed-in account, the one the tests
// switch to.
const QString userA = QStringLiteral("a@example.com");
const QString userB = QStringLiteral("b@example.com");
const QString robot = QStringLiteral("robot@p1.iam.gserviceaccount.com");
// What the scripted gcloud reports when it refuses. exitOne() and refused share it, so the
// expected error compares equal to the one made from the answer.
const QString gcloudSays = QStringLiteral("ERROR: (gcloud) refused\n");
// The error that must come out of exitOne(): the same exit code and the same text. Change one and
// the other has to follow.
const AppError refused = AppError::commandFailed(1, gcloudSays);
// The error for a gcloud that couldn't be started, as opposed to one that ran and refused.
// clearImpersonation() treats the two differently.
const AppError notFound = AppError::gcloudNotFound();
// An error left over from before each operation: no operation clears it.
const AppError earlier = AppError::unknown(QStringLiteral("an earlier error"));

// A loaded state: configuration "default" on p1 as a@example.com, the project
// list fetched a moment ago (so the cache is fresh).
void loadTypicalState(StateHarness &h)
{
    // Project and account are filled and the remaining properties stay empty, so a test that finds
    // an impersonation put it there itself.
    h.reader.configurations[QStringLiteral("default")] = {QStringLiteral("p1"), userA, {}, {}, {}};
    h.reader.authenticatedAccounts = {userA, userB};
    // Scripted before the reload, which fetches this list. The answer stays in place afterwards,
    // so a later fetch yields the same two projects.
    h.executor.answer(
        GCloudCommand::listProjects(),
        ScriptedExecutor::success(projectListJson({{"p1", "Project One"}, {"p2", "Project Two"}})));
    awaitTask(h.state.reload());
    // Forgets what the reload ran, so that the tests can compare the executed commands with their
    // own.
    h.executor.executed.clear();
}

// One scripted reply: when this command runs, the executor gives this answer.
struct Step {
    GCloudCommand command;
    ScriptedExecutor::Answer answer;
};

// One row: an operation, how its steps answer (every other command
// succeeds), and what must follow.
struct Case {
    const char *name;
    Operation operation;
    // Holds just the steps that differ from success; an empty script means that everything
    // succeeds.
    QList<Step> script;
    // Compared as a complete list, so a command too many, too few or out of order fails the row.
    QList<GCloudCommand> commands; // run, in this order
    bool rereads;                  // loadContext() ran afterwards
    // Rows that succeed expect earlier here, because the error set before the operation has to
    // survive it.
    std::optional<AppError> error; // lastError afterwards
    // Empty unless a row says otherwise. Of the operations in the table, a successful
    // switchProject() is the one that records a use.
    QStringList recents = {};
};

// gcloud ran, wrote its refusal and exited with 1; the operation is expected to turn this into
// refused.
ScriptedExecutor::Answer exitOne()
{
    return ScriptedExecutor::exit(1, gcloudSays);
}

// The process never ran, so there is no exit code; the executor's error itself is expected in
// lastError.
ScriptedExecutor::Answer missing()
{
    return ScriptedExecutor::failure(notFound);
}

// Builds the table afresh on each call. The data function takes the names from it and the test
// picks its row by index, so both calls have to give the same rows in the same order.
QList<Case> operationTable()
{
    using C = GCloudCommand;
    const auto switchProject = [](AuthStateManager &s) {
        return s.switchProject(QStringLiteral("p2"));
    };
    const auto switchAccount = [](AuthStateManager &s) { return s.switchAccount(userB); };
    const auto activate = [](AuthStateManager &s) {
        return s.activateConfiguration(QStringLiteral("work"));
    };
    const auto create = [](AuthStateManager &s) {
        return s.createConfiguration(QStringLiteral("work"));
    };
    const auto remove = [](AuthStateManager &s) {
        return s.deleteConfiguration(QStringLiteral("work"));
    };
    // Returns an operation for the given mode. The mode is captured by value because the operation
    // runs long after this call has returned.
    const auto impersonate = [](ImpersonationMode mode) {
        return [mode](AuthStateManager &s) { return s.setImpersonation(robot, mode); };
    };
    const auto clear = [](ImpersonationMode mode) {
        return [mode](AuthStateManager &s) { return s.clearImpersonation(mode); };
    };
    const auto adcLogin = [](AuthStateManager &s) { return s.triggerADCLogin(); };
    const auto quota = [](AuthStateManager &s) { return s.setQuotaProject(QStringLiteral("p2")); };
    const auto cli = ImpersonationMode::cliOnly;
    const auto adc = ImpersonationMode::adcOnly;
    const auto both = ImpersonationMode::both;

    // The commands are built once and used both in the scripts and in the expected lists, so a
    // scripted answer can't miss its command through a difference in spelling.
    const C setProject = C::setProject("p2"), setAccount = C::setAccount(userB),
            list = C::listProjects();
    const C setImp = C::setImpersonation(robot), adcImp = C::adcLoginWithImpersonation(robot);
    const C clearImp = C::clearImpersonation(), revoke = C::revokeADC();

    // Take "setImpersonation both: ADC step exits 1": setImp isn't scripted and succeeds, adcImp
    // exits with 1. Both are therefore in the expected commands, nothing is read again, and
    // lastError becomes refused. With the CLI step failing instead, adcImp is missing from the
    // list, since a failed step skips what follows.
    return {
        // switchProject: set, record the use, re-read; the list is not fetched again.
        {"switchProject", switchProject, {}, {setProject}, true, earlier, {"p2"}},
        {"switchProject: set exits 1",
         switchProject,
         {{setProject, exitOne()}},
         {setProject},
         false,
         refused},
        {"switchProject: gcloud missing",
         switchProject,
         {{setProject, missing()}},
         {setProject},
         false,
         notFound},
        {"switchProject: inner dash is fine",
         [](AuthStateManager &s) { return s.switchProject(QStringLiteral("my-project-1")); },
         {},
         {C::setProject("my-project-1")},
         true,
         earlier,
         {"my-project-1"}},
        // switchAccount: set, re-read, then fetch the list although the cache is fresh.
        {"switchAccount", switchAccount, {}, {setAccount, list}, true, earlier},
        {"switchAccount: set exits 1",
         switchAccount,
         {{setAccount, exitOne()}},
         {setAccount},
         false,
         refused},
        // A list is loaded, so a failed fetch is dropped silently.
        {"switchAccount: list exits 1",
         switchAccount,
         {{list, exitOne()}},
         {setAccount, list},
         true,
         earlier},
        {"forceRefreshProjects",
         [](AuthStateManager &s) { return s.forceRefreshProjects(); },
         {},
         {list},
         false,
         earlier},
        {"activateConfiguration", activate, {}, {C::activateConfiguration("work")}, true, earlier},
        {"activateConfiguration: exits 1",
         activate,
         {{C::activateConfiguration("work"), exitOne()}},
         {C::activateConfiguration("work")},
         false,
         refused},
        {"createConfiguration", create, {}, {C::createConfiguration("work")}, true, earlier},
        {"createConfiguration: exits 1",
         create,
         {{C::createConfiguration("work"), exitOne()}},
         {C::createConfiguration("work")},
         false,
         refused},
        {"deleteConfiguration", remove, {}, {C::deleteConfiguration("work")}, true, earlier},
        {"deleteConfiguration: exits 1",
         remove,
         {{C::deleteConfiguration("work"), exitOne()}},
         {C::deleteConfiguration("work")},
         false,
         refused},
        // setImpersonation: the CLI step before the ADC step.
        {"setImpersonation cliOnly", impersonate(cli), {}, {setImp}, true, earlier},
        {"setImpersonation cliOnly: exits 1",
         impersonate(cli),
         {{setImp, exitOne()}},
         {setImp},
         false,
         refused},
        {"setImpersonation adcOnly", impersonate(adc), {}, {adcImp}, true, earlier},
        {"setImpersonation adcOnly: exits 1",
         impersonate(adc),
         {{adcImp, exitOne()}},
         {adcImp},
         false,
         refused},
        {"setImpersonation both", impersonate(both), {}, {setImp, adcImp}, true, earlier},
        {"setImpersonation both: CLI step exits 1",
         impersonate(both),
         {{setImp, exitOne()}},
         {setImp},
         false,
         refused},
        {"setImpersonation both: ADC step exits 1",
         impersonate(both),
         {{adcImp, exitOne()}},
         {setImp, adcImp},
         false,
         refused},
        {"setImpersonation both: gcloud missing",
         impersonate(both),
         {{setImp, missing()}},
         {setImp},
         false,
         notFound},
        // clearImpersonation: a failed revoke counts with adcOnly, not with both.
        {"clearImpersonation cliOnly", clear(cli), {}, {clearImp}, true, earlier},
        {"clearImpersonation cliOnly: exits 1",
         clear(cli),
         {{clearImp, exitOne()}},
         {clearImp},
         false,
         refused},
        {"clearImpersonation adcOnly", clear(adc), {}, {revoke}, true, earlier},
        {"clearImpersonation adcOnly: revoke exits 1",
         clear(adc),
         {{revoke, exitOne()}},
         {revoke},
         false,
         refused},
        {"clearImpersonation adcOnly: gcloud missing",
         clear(adc),
         {{revoke, missing()}},
         {revoke},
         false,
         notFound},
        {"clearImpersonation both", clear(both), {}, {clearImp, revoke}, true, earlier},
        {"clearImpersonation both: CLI step exits 1",
         clear(both),
         {{clearImp, exitOne()}},
         {clearImp},
         false,
         refused},
        {"clearImpersonation both: revoke exits 1 (ignored)",
         clear(both),
         {{revoke, exitOne()}},
         {clearImp, revoke},
         true,
         earlier},
        {"clearImpersonation both: revoke cannot start",
         clear(both),
         {{revoke, missing()}},
         {clearImp, revoke},
         false,
         notFound},
        {"triggerADCLogin", adcLogin, {}, {C::applicationDefaultLogin()}, true, earlier},
        {"triggerADCLogin: exits 1",
         adcLogin,
         {{C::applicationDefaultLogin(), exitOne()}},
         {C::applicationDefaultLogin()},
         false,
         refused},
        {"setQuotaProject", quota, {}, {C::setQuotaProject("p2")}, true, earlier},
        {"setQuotaProject: exits 1",
         quota,
         {{C::setQuotaProject("p2"), exitOne()}},
         {C::setQuotaProject("p2")},
         false,
         refused},
        // Not checked here: gcloud decides about an empty project.
        {"setQuotaProject: empty id",
         [](AuthStateManager &s) { return s.setQuotaProject(QString()); },
         {},
         {C::setQuotaProject("")},
         true,
         earlier},
    };
}

// A value that begins with "-" would reach gcloud as an option; one with a
// control character would reach its files as further lines.
struct Refusal {
    const char *name;
    Operation operation;
    // The complete text of the error, including the value as it is shown to the user.
    QString message;
};

// Each operation that takes a value from outside appears with a leading dash and again with a
// control character. As with operationTable(), the rows must come in the same order on each call.
QList<Refusal> refusalTable()
{
    // For a value with a leading dash, which is shown unchanged: "account" and "-a" give: Invalid
    // account "-a": it must not begin with "-".
    const auto refusal = [](const char *what, const char *value) {
        return QStringLiteral("Invalid %1 \"%2\": it must not begin with \"-\"").arg(what, value);
    };
    // Takes the value as the message shows it, not as it was passed. A line break is sent as one
    // character but expected as a backslash and an n, hence the doubled backslashes in the rows.
    const auto control = [](const char *what, const char *shown) {
        return QStringLiteral(
                   "Invalid %1 \"%2\": it must not contain a line break or other control character")
            .arg(what, shown);
    };
    // The mode must make no difference: the address is checked before the first step, whichever
    // that is.
    const auto impersonate = [](ImpersonationMode mode) {
        return [mode](AuthStateManager &s) {
            return s.setImpersonation(QStringLiteral("--verbosity=debug"), mode);
        };
    };
    return {
        {"switchProject",
         [](AuthStateManager &s) { return s.switchProject(QStringLiteral("--help")); },
         refusal("project id", "--help")},
        {"switchAccount", [](AuthStateManager &s) { return s.switchAccount(QStringLiteral("-a")); },
         refusal("account", "-a")},
        {"activateConfiguration",
         [](AuthStateManager &s) { return s.activateConfiguration(QStringLiteral("--help")); },
         refusal("configuration name", "--help")},
        {"createConfiguration",
         [](AuthStateManager &s) { return s.createConfiguration(QStringLiteral("--help")); },
         refusal("configuration name", "--help")},
        {"deleteConfiguration",
         [](AuthStateManager &s) { return s.deleteConfiguration(QStringLiteral("-q")); },
         refusal("configuration name", "-q")},
        {"setImpersonation cliOnly", impersonate(ImpersonationMode::cliOnly),
         refusal("service-account e-mail", "--verbosity=debug")},
        {"setImpersonation adcOnly", impersonate(ImpersonationMode::adcOnly),
         refusal("service-account e-mail", "--verbosity=debug")},
        {"setImpersonation both", impersonate(ImpersonationMode::both),
         refusal("service-account e-mail", "--verbosity=debug")},
        {"setQuotaProject",
         [](AuthStateManager &s) { return s.setQuotaProject(QStringLiteral("--unset")); },
         refusal("project id", "--unset")},

        {"switchProject newline",
         [](AuthStateManager &s) { return s.switchProject(QStringLiteral("p1\n[auth]")); },
         control("project id", "p1\\n[auth]")},
        {"switchAccount carriage return",
         [](AuthStateManager &s) { return s.switchAccount(QStringLiteral("a@example.com\r")); },
         control("account", "a@example.com\\r")},
        {"activateConfiguration tab",
         [](AuthStateManager &s) { return s.activateConfiguration(QStringLiteral("dev\t")); },
         control("configuration name", "dev\\t")},
        {"createConfiguration escape",
         [](AuthStateManager &s) { return s.createConfiguration(QStringLiteral("x\x1b[31m")); },
         control("configuration name", "x\\x1b[31m")},
        {"deleteConfiguration line separator",
         [](AuthStateManager &s) { return s.deleteConfiguration(QStringLiteral("x\u2028y")); },
         control("configuration name", "x\\u2028y")},
        {"setImpersonation both newline",
         [](AuthStateManager &s) {
             // Two line breaks in one value: each has to be escaped in the message, not just the
             // first.
             return s.setImpersonation(QStringLiteral("sa@x\n[core]\nproject = injected"),
                                       ImpersonationMode::both);
         },
         control("service-account e-mail", "sa@x\\n[core]\\nproject = injected")},
        {"setQuotaProject delete",
         [](AuthStateManager &s) { return s.setQuotaProject(QStringLiteral("q\x7f")); },
         control("project id", "q\\x7f")},
    };
}

} // namespace

// Each slot builds its own StateHarness, so the order of the tests doesn't matter and nothing
// needs an init().
class tst_AuthStateManagerOperations : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void commandsSkipsAndState_data();
    void commandsSkipsAndState();
    void valuesGcloudWouldMisreadAreRefused_data();
    void valuesGcloudWouldMisreadAreRefused();
    void changesUnderAnEnvironmentOverrideSaySo_data();
    void changesUnderAnEnvironmentOverrideSaySo();

    void switchProjectToAProjectOutsideTheList();
    void aFailureStaysUntilDismissedOrItsOperationSucceedsAndRetryRepeatsIt();
    void retryAfterAFailedRefreshReloads();
    void switchesThatOverlapBothRunAndTheFilesDecide();
    void togglePin();
    void setImpersonationCliOnlyShowsTheImpersonation();
    void signInWaitsWithoutBlockingOtherOperations();
    void signInCanBeCancelled();
    void networkCommandsCarryTheTimeLimitOfTheSettings();
    void fetchServiceAccounts_data();
    void fetchServiceAccounts();
    void fetchIdentityToken_data();
    void fetchIdentityToken();
    void completedSignInsAreTold();
};

// The column holds just the index of the row. The test builds the table again and looks its case
// up, so a Case with its function and lists needn't be stored as test data.
void tst_AuthStateManagerOperations::commandsSkipsAndState_data()
{
    QTest::addColumn<int>("row");
    const QList<Case> table = operationTable();
    for (int row = 0; row < table.size(); ++row)
        QTest::newRow(table[row].name) << row;
}

// Runs one row and checks everything an operation may touch: commands, error, recent projects,
// context, project list and loading signal.
void tst_AuthStateManagerOperations::commandsSkipsAndState()
{
    QFETCH(int, row);
    const Case c = operationTable()[row];

    StateHarness h;
    // The scripted steps are added after this, so that a failing answer, such as the one for the
    // project list, doesn't spoil the loading itself.
    loadTypicalState(h);
    for (const Step &step : c.script)
        h.executor.answer(step.command, step.answer);
    // Something for a careless operation to erase: with no error set beforehand, a success that
    // cleared lastError would go unnoticed.
    h.state.setLastError(earlier);
    // The reference for the rows without a re-read, taken while the files still say p1.
    const AuthContext before = h.state.currentContext();
    const QList<Project> projectsBefore = h.state.projects();
    // What a re-read would find: gcloud's files have changed.
    h.reader.active().project = QStringLiteral("p2");
    QSignalSpy loading(&h.state, &AuthStateManager::isLoadingChanged);

    awaitTask(c.operation(h.state));

    // Order counts in this comparison, which is how the table holds the CLI step to come before
    // the ADC step.
    QCOMPARE(h.executor.executed, c.commands);
    QCOMPARE(h.state.lastError(), c.error);
    QCOMPARE(h.recents.recentProjectIds(), c.recents);
    // The name "Project Two" isn't in gcloud's configuration. It comes from the loaded list, so
    // this also checks that the re-read joins the two.
    if (c.rereads)
        QCOMPARE(h.state.currentContext().activeProject,
                 (Project{"p2", "Project Two", std::nullopt, false, std::nullopt}));
    else
        QCOMPARE(h.state.currentContext(), before);
    QCOMPARE(h.state.projects(), projectsBefore); // every fetch here answers the same list
    // Operations re-read the context without a full reload(), so the loading indicator must stay
    // still.
    QCOMPARE(loading.count(), 0);
}

// Row indices again, for the same reason as in commandsSkipsAndState_data().
void tst_AuthStateManagerOperations::valuesGcloudWouldMisreadAreRefused_data()
{
    QTest::addColumn<int>("row");
    const QList<Refusal> table = refusalTable();
    for (int row = 0; row < table.size(); ++row)
        QTest::newRow(table[row].name) << row;
}

void tst_AuthStateManagerOperations::valuesGcloudWouldMisreadAreRefused()
{
    QFETCH(int, row);
    const Refusal r = refusalTable()[row];

    StateHarness h;
    loadTypicalState(h);
    const AuthContext before = h.state.currentContext();
    // A trap for a stray re-read: the context would turn to p2 and differ from before.
    h.reader.active().project = QStringLiteral("p2");

    awaitTask(r.operation(h.state));

    // Nothing at all was run, which also means that a mode with two steps is refused before its
    // first.
    QVERIFY(h.executor.executed.isEmpty());
    QVERIFY(h.state.lastError());
    QCOMPARE(h.state.lastError()->errorDescription(), r.message);
    QCOMPARE(h.state.currentContext(), before);
    // A refused project id mustn't be offered again as a recent one.
    QVERIFY(h.recents.recentProjectIds().isEmpty());
}

// Pairs a variable set in the environment with an operation that it may make ineffective. An
// operation is expected to speak up only about the variable that governs what it changes.
void tst_AuthStateManagerOperations::changesUnderAnEnvironmentOverrideSaySo_data()
{
    QTest::addColumn<QString>("override"); // what the environment sets
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("message"); // "" = none

    // Fills in the sentence. With "using project", "env-proj" and "CLOUDSDK_CORE_PROJECT" it
    // reads: gcloud in Corvel's environment keeps using project "env-proj": CLOUDSDK_CORE_PROJECT
    // is set.
    const auto says = [](const char *uses, const char *value, const char *variable) {
        return QStringLiteral("gcloud in Corvel's environment keeps %1 \"%2\": %3 is set")
            .arg(uses, value, variable);
    };
    // A sentence of its own, because this variable steers the client libraries and not gcloud, and
    // names a key file instead of a value.
    const QString adc = QStringLiteral("Client libraries in Corvel's environment keep using "
                                       "\"/keys/ci.json\": GOOGLE_APPLICATION_CREDENTIALS is set");
    const Operation project = [](AuthStateManager &s) { return s.switchProject("p2"); };
    // Uses both modes although the override concerns ADC alone: the CLI step has nothing to
    // report, so the ADC sentence is the complete message.
    const Operation impersonate = [](AuthStateManager &s) {
        return s.setImpersonation(robot, ImpersonationMode::both);
    };

    QTest::newRow("project") << "project" << project
                             << says("using project", "env-proj", "CLOUDSDK_CORE_PROJECT");
    QTest::newRow("project, no override") << "" << project << "";
    // A variable is set, but it governs the account, so switching the project has nothing to say.
    QTest::newRow("project, another override") << "account" << project << "";
    QTest::newRow("account") << "account" << Operation([](AuthStateManager &s) {
        return s.switchAccount(userB);
    }) << says("using account", "env@example.com", "CLOUDSDK_CORE_ACCOUNT");
    // The configuration named by the environment stays in use, whichever one gcloud has just made
    // active in its file.
    QTest::newRow("activate") << "configuration" << Operation([](AuthStateManager &s) {
        return s.activateConfiguration("work");
    }) << says("using configuration", "ci", "CLOUDSDK_ACTIVE_CONFIG_NAME");
    QTest::newRow("create, which activates")
        << "configuration"
        << Operation([](AuthStateManager &s) { return s.createConfiguration("new"); })
        << says("using configuration", "ci", "CLOUDSDK_ACTIVE_CONFIG_NAME");
    // Deleting doesn't choose the active configuration, so the same override that concerns
    // activating and creating is no obstacle here.
    QTest::newRow("delete") << "configuration" << Operation([](AuthStateManager &s) {
        return s.deleteConfiguration("old");
    }) << "";
    QTest::newRow("impersonation for the CLI")
        << "impersonation" << Operation([](AuthStateManager &s) {
               return s.setImpersonation(robot, ImpersonationMode::cliOnly);
           })
        << says("impersonating", "env-sa@p.iam.gserviceaccount.com",
                "CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT");
    // Clearing is as ineffective as setting: the file no longer names an account, but the variable
    // still does.
    QTest::newRow("clearing it") << "impersonation" << Operation([](AuthStateManager &s) {
        return s.clearImpersonation(ImpersonationMode::cliOnly);
    })
                                 << says("impersonating", "env-sa@p.iam.gserviceaccount.com",
                                         "CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT");
    QTest::newRow("impersonation for ADC") << "adc" << impersonate << adc;
    QTest::newRow("ADC sign-in") << "adc" << Operation([](AuthStateManager &s) {
        return s.triggerADCLogin();
    }) << adc;
    QTest::newRow("quota project")
        << "adc" << Operation([](AuthStateManager &s) { return s.setQuotaProject("q"); }) << adc;
}

void tst_AuthStateManagerOperations::changesUnderAnEnvironmentOverrideSaySo()
{
    QFETCH(QString, override);
    QFETCH(Operation, operation);
    QFETCH(QString, message);

    // The overrides are put into the reader before loadTypicalState(), so that its reload finds
    // them and the state knows of them when the operation starts.
    StateHarness h;
    if (override == "project")
        h.reader.environmentProperties.project = QStringLiteral("env-proj");
    if (override == "account")
        h.reader.environmentProperties.account = QStringLiteral("env@example.com");
    if (override == "impersonation")
        h.reader.environmentProperties.impersonateServiceAccount =
            QStringLiteral("env-sa@p.iam.gserviceaccount.com");
    // The name and its source belong together: the source tells the state that the name comes from
    // the environment and not from gcloud's file.
    if (override == "configuration") {
        h.reader.activeName = QStringLiteral("ci");
        h.reader.activeNameSource = ValueSource::environment;
    }
    // The source is what marks the path as an override; the same path from another source wouldn't
    // carry that meaning.
    if (override == "adc")
        h.reader.adcState = {.type = ADCType::serviceAccountKey,
                             .isValid = true,
                             .path = QStringLiteral("/keys/ci.json"),
                             .source = ValueSource::environment};
    loadTypicalState(h);
    // Commands without a scripted answer succeed, so an error found at the end is the message
    // about the override and not a failed command.
    h.executor.answerByDefault(ScriptedExecutor::success());

    awaitTask(operation(h.state));

    // The change itself still ran: it holds wherever the variable is not set.
    QVERIFY(!h.executor.executed.isEmpty());
    // No error counts as an empty message, which lets the rows without a warning use the same
    // comparison.
    QCOMPARE(h.state.lastError() ? h.state.lastError()->errorDescription() : QString(), message);
}

void tst_AuthStateManagerOperations::switchProjectToAProjectOutsideTheList()
{
    StateHarness h;
    loadTypicalState(h);
    ScriptedExecutor::Answer written = ScriptedExecutor::success();
    // The scripted gcloud doesn't write files, so this plays its part: the re-read after the
    // command then finds the new project.
    written.sideEffect = [&] { h.reader.active().project = QStringLiteral("elsewhere"); };
    h.executor.answer(GCloudCommand::setProject(QStringLiteral("elsewhere")), written);

    awaitTask(h.state.switchProject(QStringLiteral("elsewhere")));

    // The use is recorded even though the project isn't in the fetched list.
    QCOMPARE(h.recents.recentProjectIds(), QStringList{QStringLiteral("elsewhere")});
    // Without an entry in the list there is no display name, and the id takes its place.
    QCOMPARE(h.state.currentContext().activeProject,
             (Project{"elsewhere", "elsewhere", std::nullopt, false, std::nullopt}));
    // Still p1 and p2: switching to a project doesn't add it to the list.
    QCOMPARE(h.state.projects().size(), 2);
}

// A failed switch: the banner's error outlives reloads (the popup reopening)
// and the success of other operations; Retry runs the same switch again,
// whose success takes it away.
void tst_AuthStateManagerOperations::
    aFailureStaysUntilDismissedOrItsOperationSucceedsAndRetryRepeatsIt()
{
    StateHarness h;
    loadTypicalState(h);
    // Kept in a variable because it is scripted three times and counted three times below.
    const GCloudCommand toP2 = GCloudCommand::setProject(QStringLiteral("p2"));
    h.executor.answer(toP2, ScriptedExecutor::exit(1, QStringLiteral("ERROR: denied")));
    awaitTask(h.state.switchProject(QStringLiteral("p2")));
    QVERIFY(h.state.lastError());
    // A copy, since lastError changes later on and the comparisons need the first failure.
    const AppError failure = *h.state.lastError();
    // A failure of a switch can be repeated, so the state must remember the operation with its
    // argument.
    QVERIFY(h.state.canRetry());

    // The reload succeeds, yet it isn't the operation that failed, so it leaves the error alone.
    // The account switch that follows is the same case.
    awaitTask(h.state.reload());
    QCOMPARE(h.state.lastError(), failure);
    awaitTask(h.state.switchAccount(userB));
    QCOMPARE(h.state.lastError(), failure);

    // Still failing: Retry runs the same command, and the error stays.
    awaitTask(h.state.retry());
    // One run from the first switch and one from the retry; the reload and the account switch
    // added none.
    QCOMPARE(h.executor.count(toP2), 2);
    QCOMPARE(h.state.lastError(), failure);

    // Replaces the failing answer for the same command, and writes the project so that the context
    // can be checked as well.
    ScriptedExecutor::Answer written = ScriptedExecutor::success();
    written.sideEffect = [&] { h.reader.active().project = QStringLiteral("p2"); };
    h.executor.answer(toP2, written);
    awaitTask(h.state.retry());
    QCOMPARE(h.executor.count(toP2), 3);
    QCOMPARE(h.state.lastError(), std::nullopt);
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p2"));
    // With the error gone there is nothing left to repeat; the two go together.
    QVERIFY(!h.state.canRetry());

    // Dismissed, it is gone and there is nothing to retry.
    h.executor.answer(toP2, ScriptedExecutor::exit(1, QStringLiteral("ERROR: denied")));
    awaitTask(h.state.switchProject(QStringLiteral("p2")));
    QVERIFY(h.state.lastError());
    // Dismissing is the same as setting no error, and it drops the remembered operation too.
    h.state.setLastError(std::nullopt);
    QVERIFY(!h.state.canRetry());
    awaitTask(h.state.retry());
    // The fourth run is the failed switch just above. The retry after the dismissal does nothing.
    QCOMPARE(h.executor.count(toP2), 4);
}

void tst_AuthStateManagerOperations::retryAfterAFailedRefreshReloads()
{
    StateHarness h;
    // Set up by hand and not through loadTypicalState(), which would load a project list. With a
    // list present, a listing that exits with an error is dropped silently and there would be
    // nothing to retry.
    h.reader.configurations[QStringLiteral("default")] = {QStringLiteral("p1"), userA, {}, {}, {}};
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: offline")));
    awaitTask(h.state.reload());
    QVERIFY(h.state.lastError());
    // What is remembered here is the refresh, not a switch.
    QVERIFY(h.state.canRetry());
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"p1", "Project One"}})));
    awaitTask(h.state.retry());
    // One listing from the reload and one from the retry, which shows that the retry fetched again
    // instead of just clearing the error.
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), 2);
    QCOMPARE(h.state.lastError(), std::nullopt);
    QCOMPARE(h.state.projects().size(), 1);
}

// Overlapping switches aren't queued and the first isn't dropped. Each re-reads when its own
// command ends, so the state follows whatever the files say last.
void tst_AuthStateManagerOperations::switchesThatOverlapBothRunAndTheFilesDecide()
{
    StateHarness h;
    loadTypicalState(h);
    // p1 is started first but gcloud finishes it last.
    ScriptedExecutor::Answer slow = ScriptedExecutor::success();
    // The gap of 120 ms to 10 ms fixes the order in which the two finish, against the order in
    // which they start.
    slow.delay = 120ms;
    slow.sideEffect = [&] { h.reader.active().project = QStringLiteral("p1"); };
    ScriptedExecutor::Answer fast = ScriptedExecutor::success();
    fast.delay = 10ms;
    fast.sideEffect = [&] { h.reader.active().project = QStringLiteral("p2"); };
    h.executor.answer(GCloudCommand::setProject(QStringLiteral("p1")), slow);
    h.executor.answer(GCloudCommand::setProject(QStringLiteral("p2")), fast);

    // A QCoro task starts running when it is called, not when it is awaited, so both commands are
    // under way before the first wait.
    auto first = h.state.switchProject(QStringLiteral("p1"));
    auto second = h.state.switchProject(QStringLiteral("p2"));
    awaitTask(second);
    // The first switch is still waiting at this point, so the state shows what the second one
    // wrote.
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p2"));
    awaitTask(first);

    // Two at once; had the second waited for the first, this would be 1.
    QCOMPARE(h.executor.maxRunning, 2);
    // The slow command wrote p1 after p2 was in place, so its re-read brings p1, although p2 was
    // asked for last.
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p1"));
    // The newest use comes first. p1 leads because a use is recorded when its command has
    // succeeded, and p1 finished last.
    QCOMPARE(h.recents.recentProjectIds(), (QStringList{"p1", "p2"}));
}

// Pins live in the favourites store and not in gcloud, so toggling one changes the store and the
// loaded list without a command.
void tst_AuthStateManagerOperations::togglePin()
{
    StateHarness h;
    loadTypicalState(h);
    QSignalSpy projectsChanged(&h.state, &AuthStateManager::projectsChanged);

    // The active project: the list follows at once, the context at the next re-read.
    h.state.togglePin(QStringLiteral("p1"));
    QVERIFY(h.favorites.isPinned(QStringLiteral("p1")));
    QVERIFY(h.state.projects()[0].isPinned);
    QCOMPARE(h.state.projects()[1].id, QStringLiteral("p2")); // order unchanged
    // The context keeps its own copy of the active project, made at the last read, so the pin
    // isn't in it yet.
    QVERIFY(!h.state.currentContext().activeProject->isPinned);
    QCOMPARE(projectsChanged.count(), 1);
    h.state.startWatching();
    // The fake watcher delivers within this call, which is why the next line can check without
    // waiting. The state listens only after startWatching().
    h.watcher.notifyChange();
    QVERIFY(h.state.currentContext().activeProject->isPinned);

    // Twice: unpinned everywhere.
    h.state.togglePin(QStringLiteral("p1"));
    QVERIFY(!h.favorites.isPinned(QStringLiteral("p1")));
    QVERIFY(!h.state.projects()[0].isPinned);
    QCOMPARE(projectsChanged.count(), 2);

    // A project outside the list still changes the favourites, and only them.
    h.state.togglePin(QStringLiteral("p9"));
    QVERIFY(h.favorites.isPinned(QStringLiteral("p9")));
    // No further signal, because p9 isn't in the list and so the list is the same as before.
    QCOMPARE(projectsChanged.count(), 2);
    // Holds for the three toggles and the re-read together: none of them needed gcloud.
    QVERIFY(h.executor.executed.isEmpty());
}

void tst_AuthStateManagerOperations::setImpersonationCliOnlyShowsTheImpersonation()
{
    StateHarness h;
    loadTypicalState(h);
    ScriptedExecutor::Answer written = ScriptedExecutor::success();
    // Stands in for the property gcloud would write, so that the re-read after the command has an
    // account to show.
    written.sideEffect = [&] { h.reader.active().impersonateServiceAccount = robot; };
    h.executor.answer(GCloudCommand::setImpersonation(robot), written);

    awaitTask(h.state.setImpersonation(robot, ImpersonationMode::cliOnly));

    // The project comes out as p1 and the display name stays empty, since the configuration holds
    // just the address.
    QCOMPARE(h.state.currentContext().impersonatedServiceAccount,
             (ServiceAccount{robot, QStringLiteral("p1"), std::nullopt}));
    QVERIFY(!h.state.lastError());
}

// A browser sign-in keeps its operation waiting; others run meanwhile.
void tst_AuthStateManagerOperations::signInWaitsWithoutBlockingOtherOperations()
{
    StateHarness h;
    loadTypicalState(h);
    ScriptedExecutor::Answer signIn = ScriptedExecutor::success();
    // Long enough for the switch below to start and finish while the sign-in is still waiting.
    signIn.delay = 300ms;
    h.executor.answer(GCloudCommand::adcLoginWithImpersonation(robot), signIn);

    // Kept in a variable without waiting for it: the operation has started and now stands at its
    // sign-in.
    auto impersonation = h.state.setImpersonation(robot, ImpersonationMode::adcOnly);
    h.reader.active().project = QStringLiteral("p2");
    awaitTask(h.state.switchProject(QStringLiteral("p2")));
    // The one still running is the sign-in. If it blocked other operations, the switch above would
    // have ended only after it and this would be 0.
    QCOMPARE(h.executor.running, 1);
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p2"));
    // Set while the sign-in is still waiting, so that the re-read following it is the one that
    // finds the new credentials.
    h.reader.adcState = {ADCType::impersonatedServiceAccount, std::nullopt, robot, true};
    awaitTask(impersonation);
    QCOMPARE(h.state.currentContext().adcState.clientEmail, std::optional(robot));
}

// The user gives up a browser sign-in: gcloud is stopped, nothing is
// reported and nothing is read again; a sign-in started later runs normally.
void tst_AuthStateManagerOperations::signInCanBeCancelled()
{
    StateHarness h;
    loadTypicalState(h);
    h.state.setLastError(earlier);
    // An answer that doesn't come by itself, so the operations below can end only by being
    // cancelled.
    h.executor.answer(GCloudCommand::applicationDefaultLogin(), ScriptedExecutor::never());
    h.executor.answer(GCloudCommand::adcLoginWithImpersonation(robot), ScriptedExecutor::never());
    QSignalSpy signingIn(&h.state, &AuthStateManager::isSigningInChanged);
    QVERIFY(!h.state.isSigningIn());

    auto login = h.state.triggerADCLogin();
    // Its CLI step isn't scripted and succeeds, so this operation gets as far as the ADC login and
    // hangs there.
    auto impersonation = h.state.setImpersonation(robot, ImpersonationMode::both);
    // Waits, because the second operation has to finish its CLI step before its sign-in runs.
    QTRY_COMPARE(h.executor.running, 2);
    QVERIFY(h.state.isSigningIn());
    // One signal for two sign-ins: the property says whether there are any, and it was already
    // true when the second began.
    QCOMPARE(signingIn.count(), 1);
    // Other operations go on meanwhile.
    awaitTask(h.state.switchProject(QStringLiteral("p2")));
    // Taken after the switch, whose own re-read would otherwise count against the cancellation.
    const int reads = h.reader.readCount();

    // One call ends both sign-ins, since neither can be picked out.
    h.state.cancelSignIn();
    awaitTask(login);
    awaitTask(impersonation);
    QVERIFY(!h.state.isSigningIn());
    // The second signal is the change back to false, which again comes once for the two together.
    QCOMPARE(signingIn.count(), 2);
    QCOMPARE(h.state.lastError(), earlier);
    // Nothing is read again, not even for the operation whose CLI step had already succeeded.
    QCOMPARE(h.reader.readCount(), reads);
    QCOMPARE(h.executor.running, 0);

    h.executor.answer(GCloudCommand::applicationDefaultLogin(), ScriptedExecutor::success());
    // An earlier cancellation mustn't cling to later sign-ins: this one runs, succeeds and
    // re-reads.
    awaitTask(h.state.triggerADCLogin());
    QVERIFY(h.reader.readCount() > reads);
    QCOMPARE(h.executor.executed.last(), GCloudCommand::applicationDefaultLogin());
    // Nothing to cancel: nothing happens.
    h.state.cancelSignIn();
    // Two signals from the cancelled pair and two from the sign-in that just ran, on and off. The
    // idle cancelSignIn() adds none.
    QCOMPARE(signingIn.count(), 4);
}

void tst_AuthStateManagerOperations::networkCommandsCarryTheTimeLimitOfTheSettings()
{
    StateHarness h;
    loadTypicalState(h);
    // Gives the limit the command was last run with. No limit and a command that never ran both
    // come out empty, so an empty result alone doesn't show that it ran.
    const auto limitOf = [&](const GCloudCommand &command) {
        const auto options = h.executor.optionsOfLast(command);
        return options ? options->timeLimit : std::nullopt;
    };
    // Held to its range as the next start would load it.
    for (const auto &[stored, seconds] :
         QList<std::pair<qint64, qint64>>{{60, 60}, {3, 10}, {0, 60}, {100000, 600}}) {
        // Changed between runs on the same state object, so the limit has to be read from the
        // settings for each command and not once at the start.
        h.settings.setGcloudTimeLimitSeconds(stored);
        awaitTask(h.state.forceRefreshProjects());
        awaitTask(h.state.fetchServiceAccounts(QStringLiteral("p1")));
        awaitTask(h.state.fetchIdentityToken());
        awaitTask(h.state.setQuotaProject(QStringLiteral("p1")));
        // Given the type that limitOf() returns, because QCOMPARE wants both sides alike: 60 s is
        // compared as 60000 ms.
        const std::optional<std::chrono::milliseconds> expected = std::chrono::seconds(seconds);
        QCOMPARE(limitOf(GCloudCommand::listProjects()), expected);
        QCOMPARE(limitOf(GCloudCommand::listServiceAccounts(QStringLiteral("p1"))), expected);
        QCOMPARE(limitOf(GCloudCommand::printIdentityToken()), expected);
        QCOMPARE(limitOf(GCloudCommand::setQuotaProject(QStringLiteral("p1"))), expected);
    }
    // Local commands and the sign-ins have none: gcloud ends them, or the user.
    awaitTask(h.state.switchProject(QStringLiteral("p2")));
    awaitTask(h.state.triggerADCLogin());
    QCOMPARE(limitOf(GCloudCommand::setProject(QStringLiteral("p2"))), std::nullopt);
    QCOMPARE(limitOf(GCloudCommand::applicationDefaultLogin()), std::nullopt);
    // In place of a limit a sign-in carries a means of cancelling it, which is what cancelSignIn()
    // relies on. Reading the options also shows that the command ran.
    QVERIFY(h.executor.optionsOfLast(GCloudCommand::applicationDefaultLogin())->cancellation);

    // A listing stopped at its limit is shown even over a loaded list.
    const AppError timedOut = AppError::timedOut(QStringLiteral("gcloud projects list"), 60);
    // The list from loadTypicalState() is in place, so an exit with an error would be dropped
    // silently here; a timeout is the exception being tested.
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::failure(timedOut));
    const QList<Project> before = h.state.projects();
    awaitTask(h.state.forceRefreshProjects());
    QCOMPARE(h.state.lastError(), timedOut);
    // The error is shown, but the projects loaded before stay usable.
    QCOMPARE(h.state.projects(), before);
}

void tst_AuthStateManagerOperations::fetchServiceAccounts_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("answer"); // 0 list, 1 exit 1, 2 not JSON, 3 gcloud missing, 4 empty
    QTest::addColumn<int>("expectedCount");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("failure"); // how the error's line starts; empty: listed

    QTest::newRow("listed") << "p1" << 0 << 2 << true << "";
    // An empty list is a success: no failure text and a count of 0, unlike the rows below, which
    // also have 0 but no list at all.
    QTest::newRow("none listed") << "p1" << 4 << 0 << true << "";
    QTest::newRow("no permission") << "p1" << 1 << 0 << true << "PERMISSION_DENIED";
    QTest::newRow("unparsable") << "p1" << 2 << 0 << true << "Failed to parse gcloud output: ";
    QTest::newRow("gcloud missing") << "p1" << 3 << 0 << true << "gcloud CLI not found.";
    // Refused before gcloud runs, so answer 0 is never given; runs is false and no command is
    // expected.
    QTest::newRow("looks like an option")
        << "--project=other" << 0 << 0 << false << "Invalid project id \"--project=other\"";
    QTest::newRow("holds a newline") << "p1\nx" << 0 << 0 << false << "Invalid project id";
}

void tst_AuthStateManagerOperations::fetchServiceAccounts()
{
    QFETCH(QString, project);
    QFETCH(int, answer);
    QFETCH(int, expectedCount);
    QFETCH(bool, runs);
    QFETCH(QString, failure);

    StateHarness h;
    loadTypicalState(h);
    // Indexed by the answer column, so the order here has to match the numbers explained there.
    const ScriptedExecutor::Answer answers[] = {
        ScriptedExecutor::success(
            serviceAccountListJson({{robot, "Robot"}, {"ci@p1.iam.gserviceaccount.com", ""}})),
        ScriptedExecutor::exit(1, QStringLiteral("ERROR: PERMISSION_DENIED\n")),
        ScriptedExecutor::success(QStringLiteral("Listed 0 items.")),
        ScriptedExecutor::failure(notFound),
        ScriptedExecutor::success(QStringLiteral("[]")),
    };
    // Set after loadTypicalState(), so that the answer meant for the service accounts can't affect
    // the loading.
    h.executor.answerByDefault(answers[answer]);
    // The listing reports its failures to the caller, so an error already in the state must come
    // through untouched in each row.
    h.state.setLastError(earlier);

    const auto listed = awaitTask(h.state.fetchServiceAccounts(project));

    QCOMPARE(h.executor.executed,
             runs ? QList{GCloudCommand::listServiceAccounts(project)} : QList<GCloudCommand>{});
    // A failure is told to the caller, never given as an empty list.
    QCOMPARE(listed.has_value(), failure.isEmpty());
    if (!listed) {
        // Compares just the start, because the line may go on, for example with the details of a
        // parse error.
        QVERIFY2(listed.error().headline().startsWith(failure),
                 qPrintable(listed.error().headline()));
    } else {
        QCOMPARE(listed->size(), expectedCount);
    }
    if (expectedCount) {
        // The project isn't in the entries the test scripts; it is the one the listing was asked
        // for.
        QCOMPARE(listed->at(0), (ServiceAccount{robot, "p1", QStringLiteral("Robot")}));
        // This account was listed with an empty display name, which becomes no name at all and not
        // an empty one.
        QCOMPARE(listed->at(1),
                 (ServiceAccount{"ci@p1.iam.gserviceaccount.com", "p1", std::nullopt}));
    }
    QCOMPARE(h.state.lastError(), earlier);
    // Listing is for display: the accounts found aren't put into the store.
    QVERIFY(h.serviceAccounts.allAccounts().isEmpty());
}

// Both failures expect an error and no token; the empty token in their rows isn't compared.
void tst_AuthStateManagerOperations::fetchIdentityToken_data()
{
    QTest::addColumn<int>("answer"); // 0 token, 1 exit 1, 2 gcloud missing
    QTest::addColumn<QString>("expectedToken");
    QTest::addColumn<std::optional<AppError>>("expectedError");

    QTest::newRow("token") << 0 << "eyJ.token" << std::optional<AppError>();
    QTest::newRow("exits 1") << 1 << "" << std::optional(refused);
    QTest::newRow("gcloud missing") << 2 << "" << std::optional(notFound);
}

void tst_AuthStateManagerOperations::fetchIdentityToken()
{
    QFETCH(int, answer);
    QFETCH(QString, expectedToken);
    QFETCH(std::optional<AppError>, expectedError);

    StateHarness h;
    loadTypicalState(h);
    const ScriptedExecutor::Answer answers[] = {
        ScriptedExecutor::success(QStringLiteral(" \neyJ.token\n")),
        ScriptedExecutor::exit(1, gcloudSays),
        ScriptedExecutor::failure(notFound),
    };
    h.executor.answer(GCloudCommand::printIdentityToken(), answers[answer]);
    // Created after the loading, so that it counts the signals of the fetch alone.
    QSignalSpy errorChanged(&h.state, &AuthStateManager::lastErrorChanged);

    // In place before the fetch, so that log lines written while the token passes through are
    // caught.
    LogCapture capture;
    const auto token = awaitTask(h.state.fetchIdentityToken());

    // The token is a credential and must not appear in the log, on success or otherwise.
    QVERIFY2(!capture.anyContains(QStringLiteral("eyJ.token")), qPrintable(capture.all()));
    QCOMPARE(h.executor.executed, QList{GCloudCommand::printIdentityToken()});
    if (expectedError)
        QCOMPARE(token.error(), *expectedError);
    else
        QCOMPARE(token.value(), expectedToken);
    // The outcome goes to the caller through the returned value, so the state's error doesn't even
    // signal a change.
    QCOMPARE(errorChanged.count(), 0);
}

void tst_AuthStateManagerOperations::completedSignInsAreTold()
{
    StateHarness h;
    QSignalSpy signedIn(&h.state, &AuthStateManager::signInCompleted);
    const QString robot = QStringLiteral("robot@p1.iam.gserviceaccount.com");

    // Nothing is scripted in this harness so far; the login succeeds by the executor's default.
    awaitTask(h.state.triggerADCLogin());
    QCOMPARE(signedIn.count(), 1);
    // A plain login acts for no service account, so the signal carries none. takeFirst() also
    // empties the spy, which lets each later count start from zero.
    QCOMPARE(signedIn.takeFirst().first().value<std::optional<QString>>(), std::nullopt);

    awaitTask(h.state.setImpersonation(robot, ImpersonationMode::both));
    QCOMPARE(signedIn.count(), 1);
    // With impersonation the signal names the account, and although two commands ran it came once,
    // for the sign-in.
    QCOMPARE(signedIn.takeFirst().first().value<std::optional<QString>>(), robot);

    // No browser sign-in for the CLI alone; none told for one that failed.
    awaitTask(h.state.setImpersonation(robot, ImpersonationMode::cliOnly));
    h.executor.answer(GCloudCommand::applicationDefaultLogin(),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: cancelled\n")));
    awaitTask(h.state.triggerADCLogin());
    // Covers both operations above: the one that involves no sign-in and the one whose sign-in
    // failed.
    QCOMPARE(signedIn.count(), 0);
}

// Needs no display, since it runs the tests on a QCoreApplication; the event loop is still there
// for the delayed answers.
QTEST_GUILESS_MAIN(tst_AuthStateManagerOperations)
#include "tst_AuthStateManagerOperations.moc"
