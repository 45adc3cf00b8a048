// The state object's refresh: reload(), the context read, the project list
// with its cache, the watch loop and the periodic refresh, on fakes only.
#include "support/AwaitTask.h"
#include "support/StateHarness.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The typical setup makes this the active account; the second address ends in
// ".gserviceaccount.com" and so must be classed as a service account.
const QString userA = QStringLiteral("a@example.com");
const QString robot = QStringLiteral("robot@p1.iam.gserviceaccount.com");
const AppError boom = AppError::commandFailed(1, QStringLiteral("ERROR: boom\n"));

// Two configurations, two credentialed accounts, ADC signed in, two projects
// on offer with p2 pinned.
void fillTypicalSetup(StateHarness &h)
{
    // The first two fields are the project and the account; the last one, empty here, is the
    // service account to impersonate.
    h.reader.configurations[QStringLiteral("default")] = {QStringLiteral("p1"), userA, {}, {}, {}};
    h.reader.configurations[QStringLiteral("work")] = {QStringLiteral("w1"), robot, {}, {}, {}};
    // The reader gives the robot first while the reload test expects the user first, so that test
    // also shows that the published order is not simply the reader's.
    h.reader.authenticatedAccounts = {robot, userA};
    h.reader.adcState = {ADCType::userCredentials, QStringLiteral("quota-1"), std::nullopt, true};
    h.favorites.pin(QStringLiteral("p2"));
    h.executor.answer(
        GCloudCommand::listProjects(),
        ScriptedExecutor::success(projectListJson({{"p1", "Project One"}, {"p2", "Project Two"}})));
}

// Counts the reloads that start (isLoading going true).
struct ReloadCounter {
    explicit ReloadCounter(AuthStateManager &state)
    {
        QObject::connect(&state, &AuthStateManager::isLoadingChanged, &guard, [this, &state] {
            if (state.isLoading())
                ++count;
        });
    }
    int count = 0;
    // Serves as the context object of the connection. When the counter is destroyed the connection
    // goes with it, so the lambda cannot run with a dangling pointer to the counter.
    QObject guard;
};

// One spy per observable property, to count change signals.
struct AllSignals {
    // The spies count from construction on, so create this once the state has settled; earlier
    // changes are not seen.
    explicit AllSignals(AuthStateManager &state)
        : context(&state, &AuthStateManager::currentContextChanged),
          projects(&state, &AuthStateManager::projectsChanged),
          accounts(&state, &AuthStateManager::accountsChanged),
          configurations(&state, &AuthStateManager::configurationsChanged),
          loading(&state, &AuthStateManager::isLoadingChanged),
          error(&state, &AuthStateManager::lastErrorChanged)
    {
    }
    // Lets a test assert with a single number that nothing else changed. The sum covers these six
    // signals; projectsCachedAtChanged is not part of it.
    int total() const
    {
        return int(context.count() + projects.count() + accounts.count() + configurations.count() +
                   loading.count() + error.count());
    }
    QSignalSpy context, projects, accounts, configurations, loading, error;
};

} // namespace

class tst_AuthStateManager : public QObject {
    Q_OBJECT

private slots:
    void constructionDoesNoIO();
    void reloadReadsFilesThenFetchesProjects();
    void reloadFetchesProjectsEvenWhenTheContextReadFails();
    // Qt Test pairs a slot with the one of the same name ending in _data: the data slot fills a
    // table and the test then runs once for each row.
    void contextReadStopsAtFirstFailure_data();
    void contextReadStopsAtFirstFailure();
    void contextEdgeCases_data();
    void contextEdgeCases();
    void projectListIsCachedFor300Seconds();
    void overlappingReloadsShareOneFetch();
    void projectFetchErrorShowsOnlyWithoutAList_data();
    void projectFetchErrorShowsOnlyWithoutAList();
    void gcloudMissingStillFillsTheLocalContext();
    void refreshThatFindsNothingChangedEmitsNothing();
    void savedListShowsAtOnceUntilGCloudAnswers();
    void savedListIsShownOnlyForItsAccount_data();
    void savedListIsShownOnlyForItsAccount();

    void watchLoopRereadsFilesOnly();
    void startWatchingTwiceKeepsOneLoop();
    void aNotificationRereadsOnlyWhatChanged();
    void watcherThatCannotStartEndsTheLoop();
    void noWatcherMeansNothingIsWatched();

    void periodicRefreshRunsReload();
    void periodicRefreshReadsTheIntervalWhenEachWaitStarts();
    void periodicRefreshNeverStacksReloads();
    void periodicRefreshNeverBusyLoops_data();
    void periodicRefreshNeverBusyLoops();
    void aFailedRefreshIsKeptUntilOneSucceeds();
    void onlyTheFirstOfFailingBackgroundRefreshesIsTold();
    void changesMadeOutsideCorvelAreTold();
};

// Building the state must be free of side effects: no file is read, no command run and no watch
// started until a caller asks for it.
void tst_AuthStateManager::constructionDoesNoIO()
{
    StateHarness h;
    QCOMPARE(h.reader.readCount(), 0);
    QVERIFY(h.executor.executed.isEmpty());
    QCOMPARE(h.watcher.startCount(), 0);
    QCOMPARE(h.state.currentContext(), AuthContext::empty);
    QVERIFY(h.state.projects().isEmpty());
    QVERIFY(h.state.accounts().isEmpty());
    QVERIFY(h.state.configurations().isEmpty());
    QVERIFY(!h.state.isLoading());
    QVERIFY(!h.state.lastError());
}

void tst_AuthStateManager::reloadReadsFilesThenFetchesProjects()
{
    StateHarness h;
    fillTypicalSetup(h);
    // An error is planted so that the test can see reload() clear it before the listing starts,
    // and not just at the end.
    h.state.setLastError(boom);

    // What the state looked like while gcloud listed the projects.
    bool loadingDuringFetch = false;
    std::optional<AuthContext> contextDuringFetch;
    // Starts as an error on purpose: if the side effect below did not run, this would still hold a
    // value and the check on it would fail.
    std::optional<AppError> errorDuringFetch = boom;
    ScriptedExecutor::Answer listing =
        ScriptedExecutor::success(projectListJson({{"p1", "Project One"}, {"p2", "Project Two"}}));
    // Takes a snapshot of the state from inside the listing, the one moment when the files have
    // been read and the projects have not yet arrived.
    listing.sideEffect = [&] {
        loadingDuringFetch = h.state.isLoading();
        contextDuringFetch = h.state.currentContext();
        errorDuringFetch = h.state.lastError();
    };
    // Takes the place of the plain answer that fillTypicalSetup() gave for the same command.
    h.executor.answer(GCloudCommand::listProjects(), listing);

    awaitTask(h.state.reload());

    QVERIFY(loadingDuringFetch);
    QVERIFY(!errorDuringFetch); // cleared first
    // A filled context at this moment proves the order: the files are read before gcloud is asked
    // for projects.
    QVERIFY(contextDuringFetch && contextDuringFetch->activeConfiguration);
    QCOMPARE(h.executor.executed, QList{GCloudCommand::listProjects()});
    QVERIFY(!h.state.isLoading());
    QVERIFY(!h.state.lastError());

    QCOMPARE(h.state.configurations(),
             (QList<Configuration>{{"default", true, h.reader.configurations["default"]},
                                   {"work", false, h.reader.configurations["work"]}}));
    // The active account is userA because the default configuration names it and it has
    // credentials; the robot is listed but not active.
    QCOMPARE(h.state.accounts(), (QList<Account>{{userA, true, AccountType::user},
                                                 {robot, false, AccountType::serviceAccount}}));
    QCOMPARE(h.state.projects(),
             (QList<Project>{{"p1", "Project One", std::nullopt, false, std::nullopt},
                             {"p2", "Project Two", std::nullopt, true, std::nullopt}}));
    // The context was built before the list arrived: the project is named by its id...
    QCOMPARE(h.state.currentContext().activeProject->name, QStringLiteral("p1"));
    QCOMPARE(h.state.currentContext().activeAccount->email, userA);
    QCOMPARE(h.state.currentContext().activeConfiguration->name, QStringLiteral("default"));
    QCOMPARE(h.state.currentContext().adcState, h.reader.adcState);

    // ...until the next re-read, which finds it in the list.
    h.state.startWatching();
    // The watcher path re-reads the files without fetching again, so the name can only come from
    // the list that the reload has already stored.
    h.watcher.notifyChange();
    QCOMPARE(h.state.currentContext().activeProject,
             (Project{"p1", "Project One", std::nullopt, false, std::nullopt}));
}

void tst_AuthStateManager::reloadFetchesProjectsEvenWhenTheContextReadFails()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.reader.adcFailure = AppError::configFileUnreadable(QStringLiteral("/fake/gcloud/adc.json"));

    awaitTask(h.state.reload());

    // The failed file read did not cancel the fetch, and the successful fetch in turn does not
    // wipe the read error checked below.
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), 1);
    QCOMPARE(h.state.projects().size(), 2);
    QCOMPARE(h.state.lastError(), h.reader.adcFailure);
    QCOMPARE(h.state.lastError()->errorDescription(),
             QStringLiteral("Could not read config file: /fake/gcloud/adc.json"));
    // The ADC file is read before the context is published, so a failure there on the first load
    // leaves the initial empty context.
    QCOMPARE(h.state.currentContext(), AuthContext::empty);
    QVERIFY(!h.state.isLoading());
}

// The reads run in a fixed order and stop at the first failure; what was
// built before it is published, the rest keeps its old value.
void tst_AuthStateManager::contextReadStopsAtFirstFailure_data()
{
    // The number picks the case in the switch of the test below; 0 matches no case, so that row
    // runs without a failure.
    QTest::addColumn<int>("failingRead");
    QTest::addColumn<bool>("configurationsPublished");
    QTest::addColumn<bool>("accountsPublished");
    QTest::addColumn<bool>("contextPublished");

    QTest::newRow("1 active name") << 1 << false << false << false;
    QTest::newRow("2 configuration names") << 2 << false << false << false;
    QTest::newRow("3 active properties") << 3 << false << false << false;
    QTest::newRow("4 ADC file") << 4 << false << false << false;
    QTest::newRow("5 another configuration") << 5 << false << false << false;
    // Configurations are published before the credential database is read. Accounts and the
    // context both need that read, so they keep their old values.
    QTest::newRow("6 credential database") << 6 << true << false << false;
    QTest::newRow("none") << 0 << true << true << true;
}

void tst_AuthStateManager::contextReadStopsAtFirstFailure()
{
    QFETCH(int, failingRead);
    QFETCH(bool, configurationsPublished);
    QFETCH(bool, accountsPublished);
    QFETCH(bool, contextPublished);

    StateHarness h;
    fillTypicalSetup(h);
    // A complete first load gives non-empty old values, so the comparisons below can tell a kept
    // value from one that was reset.
    awaitTask(h.state.reload());
    const auto oldConfigurations = h.state.configurations();
    const auto oldAccounts = h.state.accounts();
    const auto oldContext = h.state.currentContext();

    // gcloud changed every part of its files...
    h.reader.configurations[QStringLiteral("default")].project = QStringLiteral("p2");
    h.reader.configurations[QStringLiteral("new")] = {};
    h.reader.authenticatedAccounts.append(QStringLiteral("c@example.com"));
    // ...and one read fails.
    const AppError failure = AppError::configFileUnreadable(QStringLiteral("/x"));
    switch (failingRead) {
    case 1:
        h.reader.activeNameFailure = failure;
        break;
    case 2:
        h.reader.allNamesFailure = failure;
        break;
    case 3:
        h.reader.propertiesFailures.insert(QStringLiteral("default"), failure);
        break;
    case 4:
        h.reader.adcFailure = failure;
        break;
    case 5:
        // The same kind of failure as in case 3 but at a later step: the active configuration's
        // properties are read before the ADC file, those of the others after it.
        h.reader.propertiesFailures.insert(QStringLiteral("work"), failure);
        break;
    case 6:
        h.reader.accountsFailure = failure;
        break;
    }

    // Uses the watcher path because it re-reads the files within notifyChange(), so the results
    // can be compared at once without awaiting a task.
    h.state.startWatching();
    h.watcher.notifyChange();

    QCOMPARE(h.state.configurations() != oldConfigurations, configurationsPublished);
    QCOMPARE(h.state.accounts() != oldAccounts, accountsPublished);
    QCOMPARE(h.state.currentContext() != oldContext, contextPublished);
    QCOMPARE(h.state.lastError(), failingRead ? std::optional(failure) : std::nullopt);
    // The three are "default", "work" and the added "new", which is published although its
    // properties are empty.
    if (configurationsPublished)
        QCOMPARE(h.state.configurations().size(), 3);
    // The project now is p2. Its full name is known because the first reload stored the list, and
    // a file re-read looks the id up there.
    if (contextPublished)
        QCOMPARE(h.state.currentContext().activeProject->name, QStringLiteral("Project Two"));
}

void tst_AuthStateManager::contextEdgeCases_data()
{
    QTest::addColumn<QString>("activeName");
    QTest::addColumn<bool>("implicit"); // nothing names the active configuration
    // These become the properties of the configuration called "default", whatever name the row
    // makes active. In the row with the name "gone" they must therefore go unused.
    QTest::addColumn<ConfigProperties>("activeProperties");
    QTest::addColumn<std::optional<ConfigProperties>>("legacy");
    QTest::addColumn<QString>("expectedConfiguration"); // "" = none marked active
    QTest::addColumn<QString>("expectedProject");       // "" = absent
    QTest::addColumn<QString>("expectedAccount");       // "" = absent
    QTest::addColumn<std::optional<ServiceAccount>>("expectedImpersonation");

    const ConfigProperties full{"p1", userA, {}, {}, robot};
    const std::optional<ConfigProperties> noLegacy;
    QTest::newRow("the usual") << "default" << false << full << noLegacy << "default"
                               << "p1" << userA << std::optional(ServiceAccount{robot, "p1", {}});
    // The configured account is not among the credentialed ones set up by the test, so no active
    // account is expected, while the project is kept.
    QTest::newRow("account without credentials")
        << "default" << false << ConfigProperties{"p1", "nobody@example.com", {}, {}, {}}
        << noLegacy << "default"
        << "p1"
        << "" << std::optional<ServiceAccount>();
    // The robot's address contains "p1", yet the expected project of the service account is empty:
    // it comes from the active configuration and is not taken out of the address.
    QTest::newRow("impersonation without a project")
        << "default" << false << ConfigProperties{{}, {}, {}, {}, robot} << noLegacy << "default"
        << ""
        << "" << std::optional(ServiceAccount{robot, "", {}});
    // active_config names a configuration that has no file: gcloud then uses
    // no configuration file at all, and the legacy file is no fallback.
    QTest::newRow("active name without a file")
        << "gone" << false << full << std::optional(full) << ""
        << ""
        << "" << std::optional<ServiceAccount>();
    // No active_config: gcloud makes "default" from the legacy properties file.
    QTest::newRow("legacy properties waiting to be moved")
        << "default" << true << ConfigProperties{} << std::optional(full) << "default"
        << "p1" << userA << std::optional(ServiceAccount{robot, "p1", {}});
    // An active name that is empty but not implicit selects no configuration, so project, account
    // and impersonation are all absent.
    QTest::newRow("empty active name, no properties file")
        << "" << false << ConfigProperties{} << noLegacy << ""
        << ""
        << "" << std::optional<ServiceAccount>();
}

void tst_AuthStateManager::contextEdgeCases()
{
    QFETCH(QString, activeName);
    QFETCH(bool, implicit);
    QFETCH(ConfigProperties, activeProperties);
    QFETCH(std::optional<ConfigProperties>, legacy);
    QFETCH(QString, expectedConfiguration);
    QFETCH(QString, expectedProject);
    QFETCH(QString, expectedAccount);
    QFETCH(std::optional<ServiceAccount>, expectedImpersonation);

    StateHarness h;
    h.reader.configurations[QStringLiteral("default")] = activeProperties;
    h.reader.activeName = activeName;
    h.reader.activeNameIsImplicit = implicit;
    h.reader.legacyProperties = legacy;
    const QStringList serviceAccounts{robot,
                                      QStringLiteral("123-compute@developer.gserviceaccount.com"),
                                      QStringLiteral("p1@appspot.gserviceaccount.com")};
    h.reader.authenticatedAccounts = serviceAccounts;
    // One ordinary user and two near misses: the first has the suffix in the middle of the
    // address, the second lacks the dot before "gserviceaccount.com". All three must be classed as
    // users.
    h.reader.authenticatedAccounts +=
        {userA, QStringLiteral("x.iam.gserviceaccount.com@evil.example"),
         QStringLiteral("me@gserviceaccount.com")};
    awaitTask(h.state.reload());

    const AuthContext &context = h.state.currentContext();
    // An absent optional is turned into an empty string here, to match how the table writes
    // "none".
    QCOMPARE(context.activeConfiguration ? context.activeConfiguration->name : QString(),
             expectedConfiguration);
    QCOMPARE(context.activeProject ? context.activeProject->id : QString(), expectedProject);
    QCOMPARE(context.activeAccount ? context.activeAccount->email : QString(), expectedAccount);
    QCOMPARE(context.impersonatedServiceAccount, expectedImpersonation);
    // Only the suffix ".gserviceaccount.com" at the end makes a service account.
    QCOMPARE(h.state.accounts().size(), 6);
    for (const Account &account : h.state.accounts())
        QCOMPARE(account.accountType == AccountType::serviceAccount,
                 serviceAccounts.contains(account.email));
}

// Checks both sides of the cache limit on the fake clock, then that a forced refresh ignores the
// age of the list and restarts it.
void tst_AuthStateManager::projectListIsCachedFor300Seconds()
{
    StateHarness h;
    fillTypicalSetup(h);
    const GCloudCommand list = GCloudCommand::listProjects();

    awaitTask(h.state.reload());
    // At 299 seconds the list still counts as fresh, so the second reload must not add a fetch.
    h.clock.advance(299s);
    awaitTask(h.state.reload());
    QCOMPARE(h.executor.count(list), 1);

    h.clock.advance(1s); // 300 s after the fetch
    // An age of exactly 300 seconds already counts as expired: the limit itself is outside the
    // fresh range.
    awaitTask(h.state.reload());
    QCOMPARE(h.executor.count(list), 2);

    awaitTask(h.state.forceRefreshProjects());
    QCOMPARE(h.executor.count(list), 3);
    awaitTask(h.state.reload()); // the forced fetch renewed the cache
    QCOMPARE(h.executor.count(list), 3);
}

void tst_AuthStateManager::overlappingReloadsShareOneFetch()
{
    StateHarness h;
    fillTypicalSetup(h);
    ScriptedExecutor::Answer slow = ScriptedExecutor::success(projectListJson({{"slow", "Slow"}}));
    // The delay keeps the listing running while further reloads are started below; without it
    // there would be no overlap to test.
    slow.delay = 150ms;
    ScriptedExecutor::Answer fast = ScriptedExecutor::success(projectListJson({{"fast", "Fast"}}));
    h.executor.answerInTurn(GCloudCommand::listProjects(), {slow});

    // The second reload, and five more, wait for the listing the first started.
    auto first = h.state.reload();
    // A QCoro task starts running when it is called, not when it is awaited. The first reload is
    // therefore already waiting for its listing when this one begins.
    auto second = h.state.reload();
    std::vector<QCoro::Task<>> more;
    for (int i = 0; i < 5; ++i)
        more.push_back(h.state.reload());
    // Awaits a reload that did not start the listing. When it finishes, the shared result must
    // already be published and loading must be over.
    awaitTask(second);
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), 1);
    QCOMPARE(h.executor.maxRunning, 1);
    QCOMPARE(h.state.projects().first().id, QStringLiteral("slow"));
    QVERIFY(!h.state.isLoading());
    // The other tasks are awaited too, so that no coroutine is still using the harness when the
    // test moves on.
    awaitTask(first);
    for (auto &task : more)
        awaitTask(task);
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), 1);

    // A forced refresh while a listing runs waits for it, then lists again:
    // the running one may answer for the account before the switch.
    h.clock.advance(AuthStateManager::projectCacheTTL);
    // The first answer goes to the reload and the second to the listing that follows it, so the
    // list at the end tells which one was published last.
    h.executor.answerInTurn(GCloudCommand::listProjects(), {slow, fast});
    auto reload = h.state.reload();
    auto forced = h.state.forceRefreshProjects();
    auto forcedToo = h.state.forceRefreshProjects();
    awaitTask(forced);
    awaitTask(forcedToo);
    awaitTask(reload);
    // One listing from the first half, the slow one and the fast one make 3. The two forced
    // refreshes therefore shared a single new listing instead of running one each, which would
    // give 4.
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), 3);
    QCOMPARE(h.executor.maxRunning, 1);
    QCOMPARE(h.state.projects().first().id, QStringLiteral("fast"));
}

void tst_AuthStateManager::projectFetchErrorShowsOnlyWithoutAList_data()
{
    QTest::addColumn<bool>("listLoaded");
    QTest::addColumn<int>("failure"); // 0 exit 1, 1 not JSON, 2 gcloud missing

    for (const bool loaded : {false, true}) {
        // The prefix keeps the row names distinct, as the same three failures are tried with and
        // without a loaded list.
        const char *prefix = loaded ? "with a list: " : "no list yet: ";
        QTest::addRow("%snon-zero exit", prefix) << loaded << 0;
        QTest::addRow("%sunparsable output", prefix) << loaded << 1;
        QTest::addRow("%sgcloud missing", prefix) << loaded << 2;
    }
}

void tst_AuthStateManager::projectFetchErrorShowsOnlyWithoutAList()
{
    QFETCH(bool, listLoaded);
    QFETCH(int, failure);

    StateHarness h;
    fillTypicalSetup(h);
    if (listLoaded) {
        awaitTask(h.state.reload());
        // Lets the cached list expire; otherwise the reload below would be served from the cache
        // and the failing answer would not be reached.
        h.clock.advance(AuthStateManager::projectCacheTTL);
    }
    // Either the empty list or the two loaded projects. In both cases a failed fetch must leave it
    // untouched.
    const QList<Project> before = h.state.projects();

    // The position in this array matches the failure number in the data table, and the array of
    // expected messages below uses the same order. Change the three together.
    const ScriptedExecutor::Answer answers[] = {
        ScriptedExecutor::exit(1, QStringLiteral("ERROR: network down\n")),
        ScriptedExecutor::success(QStringLiteral("Listed 0 items.")),
        ScriptedExecutor::failure(AppError::gcloudNotFound()),
    };
    h.executor.answer(GCloudCommand::listProjects(), answers[failure]);
    awaitTask(h.state.reload());

    QCOMPARE(h.state.projects(), before);
    if (listLoaded) {
        QVERIFY(!h.state.lastError());
    } else {
        QVERIFY(h.state.lastError());
        const QString expected[] = {
            QStringLiteral("gcloud command failed (exit 1): ERROR: network down\n"),
            QStringLiteral("Failed to parse gcloud output: Failed to parse JSON: "),
            QStringLiteral("gcloud CLI not found. Please install the Google Cloud SDK."),
        };
        // Compares just the start of the message, because the text after the JSON error prefix
        // depends on the parser.
        QVERIFY2(h.state.lastError()->errorDescription().startsWith(expected[failure]),
                 qPrintable(h.state.lastError()->errorDescription()));
    }

    // The failed fetch did not renew the cache: the next reload tries again.
    const int fetches = h.executor.count(GCloudCommand::listProjects());
    awaitTask(h.state.reload());
    QCOMPARE(h.executor.count(GCloudCommand::listProjects()), fetches + 1);
}

// Without gcloud the user still gets everything that comes from files: configurations, accounts,
// ADC state and the active context. The project list is the one part that stays empty.
void tst_AuthStateManager::gcloudMissingStillFillsTheLocalContext()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.executor.answerByDefault(ScriptedExecutor::failure(AppError::gcloudNotFound()));
    // fillTypicalSetup() scripted a success for this command, so it is replaced here in addition
    // to the default answer.
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::failure(AppError::gcloudNotFound()));

    awaitTask(h.state.reload());

    QVERIFY(h.state.projects().isEmpty());
    QCOMPARE(h.state.lastError(), AppError::gcloudNotFound());
    QCOMPARE(h.state.lastError()->errorDescription(),
             QStringLiteral("gcloud CLI not found. Please install the Google Cloud SDK."));
    QCOMPARE(h.state.configurations().size(), 2);
    QCOMPARE(h.state.accounts().size(), 2);
    const AuthContext &context = h.state.currentContext();
    QCOMPARE(context.activeConfiguration->name, QStringLiteral("default"));
    // With no list to look in, the active project is still present, built from the id in the
    // configuration.
    QCOMPARE(context.activeProject->id, QStringLiteral("p1"));
    QCOMPARE(context.activeAccount->email, userA);
    QCOMPARE(context.adcState, h.reader.adcState);
}

// Change signals must mean a real change. The test repeats the different kinds of refresh on
// unchanged data and watches the running total of signals.
void tst_AuthStateManager::refreshThatFindsNothingChangedEmitsNothing()
{
    StateHarness h;
    fillTypicalSetup(h);
    awaitTask(h.state.reload());
    h.state.startWatching();
    h.watcher.notifyChange(); // the context now carries the project's full record

    // Attached after the first re-read, because that one still changes the context: the project's
    // name goes from "p1" to "Project One".
    AllSignals spies(h.state);
    h.watcher.notifyChange();
    // Setting the value that is already there must be silent as well, so clearing an absent error
    // emits nothing.
    h.state.setLastError(std::nullopt);
    QCOMPARE(spies.total(), 0);

    // A reload within the cache changes nothing but isLoading, there and back.
    awaitTask(h.state.reload());
    QCOMPARE(spies.loading.count(), 2);
    // The two loading signals are the whole total, so neither the lists, the context nor the error
    // was published again.
    QCOMPARE(spies.total(), 2);

    // A forced fetch of the same list publishes nothing either.
    awaitTask(h.state.forceRefreshProjects());
    // The total stays at 2, which also shows that a forced project refresh does not touch
    // isLoading.
    QCOMPARE(spies.total(), 2);

    // One real change: one signal, for that property only.
    h.reader.adcState.quotaProject = QStringLiteral("quota-2");
    h.watcher.notifyChange();
    QCOMPARE(spies.context.count(), 1);
    // The 2 signals from the earlier reload plus the one for the context make 3.
    QCOMPARE(spies.total(), 3);
}

// After a restart the list of the last run shows before gcloud has answered,
// marked with the time it was fetched; gcloud's answer replaces it and is saved.
void tst_AuthStateManager::savedListShowsAtOnceUntilGCloudAnswers()
{
    StateHarness h;
    fillTypicalSetup(h);
    // One day is far beyond the 300 second limit: the age of a saved list does not stop it from
    // being shown, it just gets marked with its time.
    const QDateTime yesterday = h.clock.now().addDays(-1);
    // The first project's saved name and the second one's set of ids differ from gcloud's later
    // answer, so the checks can tell which list is on show. Both are stored unpinned; the pin on
    // p2 comes from the favorites.
    h.projectCache.saved =
        ProjectCaching::Entry{.account = userA,
                              .fetchedAt = yesterday,
                              .projects = {Project{"p1", "Cached One", QString("1"), false, {}},
                                           Project{"p2", "Project Two", std::nullopt, false, {}}}};
    ScriptedExecutor::Answer slow =
        ScriptedExecutor::success(projectListJson({{"p1", "Project One"}, {"p3", "Three"}}));
    slow.delay = 100ms;
    h.executor.answer(GCloudCommand::listProjects(), slow);
    QSignalSpy cachedAt(&h.state, &AuthStateManager::projectsCachedAtChanged);

    // The call returns as soon as the coroutine waits for the delayed listing, so the saved list
    // must have been published by then without the event loop running.
    auto reload = h.state.reload();
    // Before gcloud has answered: the saved list, pins applied, the active
    // project with its full record.
    QCOMPARE(h.state.projects().size(), 2);
    QCOMPARE(h.state.projects().at(0).name, QStringLiteral("Cached One"));
    QVERIFY(h.state.projects().at(1).isPinned);
    QCOMPARE(h.state.projectsCachedAt(), std::optional(yesterday));
    QCOMPARE(h.state.currentContext().activeProject->name, QStringLiteral("Cached One"));
    QVERIFY(h.state.isLoading());

    awaitTask(reload);
    QCOMPARE(h.state.projects().at(0).name, QStringLiteral("Project One"));
    QCOMPARE(h.state.projectsCachedAt(), std::nullopt);
    // Two changes: the mark is set to yesterday when the saved list appears and removed when
    // gcloud's answer replaces it.
    QCOMPARE(cachedAt.count(), 2);
    // The new entry records the account, the time on the harness clock and the projects exactly as
    // fetched, ready for the next start.
    QCOMPARE(h.projectCache.saved->account, userA);
    QCOMPARE(h.projectCache.saved->fetchedAt, h.clock.now());
    QCOMPARE(h.projectCache.saved->projects,
             (QList{Project{"p1", "Project One", std::nullopt, false, {}},
                    Project{"p3", "Three", std::nullopt, false, {}}}));

    // Later reloads neither show the saved list again nor read it.
    const int loads = h.projectCache.loads;
    // Expires the fetched list, so this reload really fetches again and would have a reason to
    // fall back on the saved one.
    h.clock.advance(AuthStateManager::projectCacheTTL);
    awaitTask(h.state.reload());
    QCOMPARE(h.projectCache.loads, loads);
    QCOMPARE(h.state.projectsCachedAt(), std::nullopt);
}

void tst_AuthStateManager::savedListIsShownOnlyForItsAccount_data()
{
    // The account stored with the saved list. It is compared with the account that gcloud would
    // list projects as: the impersonated one if set, otherwise the configured one.
    QTest::addColumn<QString>("savedFor");
    QTest::addColumn<bool>("impersonating");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the configured account") << userA << false << true;
    QTest::newRow("another account") << QStringLiteral("b@example.com") << false << false;
    // gcloud lists the projects as the impersonated service account.
    QTest::newRow("the account while impersonating") << userA << true << false;
    // The configured account is still userA in this row; the match with the robot is what makes
    // the list usable.
    QTest::newRow("the impersonated account") << robot << true << true;
}

// gcloud does not answer (offline): the saved list stays, marked, without a
// banner; a list saved for another account is never shown.
void tst_AuthStateManager::savedListIsShownOnlyForItsAccount()
{
    QFETCH(QString, savedFor);
    QFETCH(bool, impersonating);
    QFETCH(bool, shown);
    StateHarness h;
    fillTypicalSetup(h);
    if (impersonating)
        h.reader.active().impersonateServiceAccount = robot;
    // gcloud fails from the start, so whatever list appears after the first reload must be the
    // saved one.
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::exit(1, "ERROR: offline\n"));
    h.projectCache.saved =
        ProjectCaching::Entry{.account = savedFor,
                              .fetchedAt = h.clock.now(),
                              .projects = {Project{"s1", "Saved", std::nullopt, false, {}}}};
    // Makes saving fail. This matters in the second half, where publishing the fetched list must
    // not depend on storing it.
    h.projectCache.failure = AppError::unknown(QStringLiteral("cannot save"));

    awaitTask(h.state.reload());
    QCOMPARE(h.state.projects().size(), shown ? 1 : 0);
    QCOMPARE(h.state.projectsCachedAt().has_value(), shown);
    // With a list there is no banner for a failed refresh; without one there is.
    QCOMPARE(h.state.lastError().has_value(), !shown);
    // A failed fetch stores nothing, so it cannot overwrite the list of the last good run.
    QCOMPARE(h.projectCache.saves, 0);

    // gcloud answers at last: the list is published though it cannot be saved
    // (said once, on the standard error).
    QTest::ignoreMessage(QtWarningMsg, "cannot save");
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"p1", "Project One"}})));
    awaitTask(h.state.reload());
    QCOMPARE(h.state.projects().size(), 1);
    QCOMPARE(h.state.projects().first().id, QStringLiteral("p1"));
    QCOMPARE(h.state.projectsCachedAt(), std::nullopt);
    QCOMPARE(h.state.lastError(), std::nullopt);
    // The failed attempt is counted as well, so 1 means that saving was tried once for the one
    // successful fetch.
    QCOMPARE(h.projectCache.saves, 1);
}

// A file event is cheap by design: it re-reads files but runs no gcloud command, does not show
// loading and leaves an earlier error alone. The last part checks that stopWatching() ends this.
void tst_AuthStateManager::watchLoopRereadsFilesOnly()
{
    StateHarness h;
    fillTypicalSetup(h);
    awaitTask(h.state.reload());
    h.clock.advance(AuthStateManager::projectCacheTTL); // a fetch would be due
    h.state.setLastError(boom);
    // Forgets the listing of the first reload, so that the list of executed commands must stay
    // empty from here on.
    h.executor.executed.clear();

    h.state.startWatching();
    QVERIFY(h.watcher.isRunning());
    QSignalSpy loading(&h.state, &AuthStateManager::isLoadingChanged);
    h.reader.configurations[QStringLiteral("default")].project = QStringLiteral("p2");
    h.watcher.notifyChange();

    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p2"));
    QVERIFY(h.executor.executed.isEmpty());
    QCOMPARE(loading.count(), 0);
    // A successful re-read keeps the earlier error, unlike reload(), which clears it first.
    QCOMPARE(h.state.lastError(), boom);

    // An error of the re-read itself is recorded.
    h.reader.accountsFailure =
        AppError::parseError(QStringLiteral("SQLite prepare failed: no table"));
    h.watcher.notifyChange();
    QCOMPARE(h.state.lastError(), h.reader.accountsFailure);
    // Needed for the last check. With this failure in place a re-read would stop before publishing
    // the context, and the project would stay p2 even if the loop were still running.
    h.reader.accountsFailure.reset();

    h.state.stopWatching();
    QVERIFY(!h.watcher.isRunning());
    h.reader.configurations[QStringLiteral("default")].project = QStringLiteral("p1");
    h.watcher.notifyChange();
    // The file now says p1, so a context that still says p2 shows that the notification was not
    // acted on.
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("p2"));
}

void tst_AuthStateManager::startWatchingTwiceKeepsOneLoop()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.state.startWatching();
    h.state.startWatching();
    QCOMPARE(h.watcher.startCount(), 1);

    // One notification, one re-read (of two configurations: 8 reads, the
    // active configuration's file read once).
    int reads = h.reader.readCount();
    h.watcher.notifyChange();
    QCOMPARE(h.reader.readCount() - reads, 8);

    // One stopWatching() ends the only loop.
    h.state.stopWatching();
    reads = h.reader.readCount();
    h.watcher.notifyChange();
    // No additional read after a single stop: had the second start opened another loop, it would
    // still be answering notifications here.
    QCOMPARE(h.reader.readCount(), reads);

    // And watching can start again afterwards.
    h.state.startWatching();
    QCOMPARE(h.watcher.startCount(), 2);
    h.watcher.notifyChange();
    // The count in reads was taken after the stop and has not moved since, so these 8 reads belong
    // to the restarted loop alone.
    QCOMPARE(h.reader.readCount() - reads, 8);
}

// A notification names the files that changed: only those are read again,
// and the state is what a full read gives (see tst_CachedConfigReader).
void tst_AuthStateManager::aNotificationRereadsOnlyWhatChanged()
{
    StateHarness h;
    fillTypicalSetup(h);
    awaitTask(h.state.reload());
    h.state.startWatching();
    // Sends one notification for the given files and returns how many reads it caused. Names are
    // relative to gcloud's directory; the full paths that the change set carries are built here.
    const auto readsFor = [&](const QStringList &files) {
        QSet<QString> paths;
        for (const QString &file : files)
            paths.insert(h.reader.directory + u'/' + file);
        const int before = h.reader.readCount();
        h.watcher.notifyChange(FileChanges::of(paths));
        return h.reader.readCount() - before;
    };

    h.reader.configurations[QStringLiteral("work")].project = QStringLiteral("w2");
    QCOMPARE(readsFor({"configurations/config_work"}), 2); // the names and that file
    QCOMPARE(h.state.configurations().at(1).properties.project, QStringLiteral("w2"));

    h.reader.activeName = QStringLiteral("work");
    // One read for the new active name. The work configuration's file did not change, so its
    // project "w2" comes from the earlier read, and config_sentinel costs nothing.
    QCOMPARE(readsFor({"active_config", "config_sentinel"}), 1);
    QCOMPARE(h.state.currentContext().activeProject->id, QStringLiteral("w2"));
    QCOMPARE(h.state.currentContext().activeAccount->email, robot);

    h.reader.authenticatedAccounts.removeAll(userA);
    // Only the credential database is read. Removing userA leaves the robot, which is the active
    // account since the switch to "work".
    QCOMPARE(readsFor({"credentials.db"}), 1);
    QCOMPARE(h.state.accounts().size(), 1);
    h.reader.adcState = ADCState::empty;
    QCOMPARE(readsFor({"application_default_credentials.json"}), 1);
    QCOMPARE(h.state.currentContext().adcState, ADCState::empty);

    // gcloud's housekeeping alone reads nothing; lost events read everything.
    QCOMPARE(readsFor({"logs/2026.01.01/x.log", "gce"}), 0);
    const int before = h.reader.readCount();
    h.watcher.notifyChange();
    // The full re-read costs the same 8 reads as in startWatchingTwiceKeepsOneLoop(), which also
    // has two configurations.
    QCOMPARE(h.reader.readCount() - before, 8);
}

// A failed start must leave the state as if watching had not been requested: notifications do
// nothing, and a later startWatching() is not mistaken for a duplicate.
void tst_AuthStateManager::watcherThatCannotStartEndsTheLoop()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.watcher.startSucceeds = false;
    h.state.startWatching();
    h.watcher.notifyChange();
    QCOMPARE(h.reader.readCount(), 0);

    // Nothing is left running, so a later start tries again.
    h.watcher.startSucceeds = true;
    h.state.startWatching();
    // The count includes the failed attempt, so 2 means that the second call really reached the
    // watcher.
    QCOMPARE(h.watcher.startCount(), 2);
    h.watcher.notifyChange();
    QVERIFY(h.reader.readCount() > 0);
}

void tst_AuthStateManager::noWatcherMeansNothingIsWatched()
{
    StateHarness h;
    // Built by hand with a null watcher, sharing the harness's other fakes. The harness's own
    // state object is idle, so the counters below reflect this one.
    AuthStateManager state(h.executor, h.reader, nullptr, h.favorites, h.recents, h.serviceAccounts,
                           h.settings, h.clock);
    // With no watcher, starting, starting twice and stopping must all be harmless calls that read
    // nothing.
    state.startWatching();
    state.startWatching();
    state.stopWatching();
    QCOMPARE(h.watcher.startCount(), 0);
    QCOMPARE(h.reader.readCount(), 0);
}

void tst_AuthStateManager::periodicRefreshRunsReload()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.clock.setMinuteLength(10ms);
    h.settings.setRefreshIntervalMinutes(2);
    ReloadCounter reloads(h.state);
    h.state.setLastError(boom);

    h.state.startWatching();
    QCOMPARE(reloads.count, 0); // the first reload waits a whole interval
    QTRY_VERIFY_WITH_TIMEOUT(reloads.count >= 2, 5000);
    QVERIFY(!h.state.lastError()); // a real reload: it cleared the error
    QVERIFY(!h.state.projects().isEmpty());

    // Stopping the watching stops the refresh too.
    h.state.stopWatching();
    QTRY_VERIFY(!h.state.isLoading());
    const int counted = reloads.count;
    QTest::qWait(100);
    QCOMPARE(reloads.count, counted);
}

void tst_AuthStateManager::periodicRefreshReadsTheIntervalWhenEachWaitStarts()
{
    StateHarness h;
    fillTypicalSetup(h);
    h.clock.setMinuteLength(20ms);
    h.settings.setRefreshIntervalMinutes(1);
    ReloadCounter reloads(h.state);

    h.state.startWatching();
    h.settings.setRefreshIntervalMinutes(60); // 1.2 s from the next wait on

    // The running wait keeps its 20 ms.
    QTRY_COMPARE_WITH_TIMEOUT(reloads.count, 1, 1000);
    QTest::qWait(400);
    QCOMPARE(reloads.count, 1);
    QTRY_COMPARE_WITH_TIMEOUT(reloads.count, 2, 3000);
    h.state.stopWatching();
}

void tst_AuthStateManager::periodicRefreshNeverStacksReloads()
{
    StateHarness h;
    fillTypicalSetup(h);
    // Every reload fetches (a failed fetch keeps the cache empty) and takes 5 intervals.
    ScriptedExecutor::Answer slowFailure =
        ScriptedExecutor::exit(1, QStringLiteral("ERROR: slow\n"));
    slowFailure.delay = 50ms;
    h.executor.answer(GCloudCommand::listProjects(), slowFailure);
    h.clock.setMinuteLength(10ms);
    h.settings.setRefreshIntervalMinutes(1);

    h.state.startWatching();
    QTRY_VERIFY_WITH_TIMEOUT(h.executor.count(GCloudCommand::listProjects()) >= 3, 5000);
    h.state.stopWatching();
    QTRY_COMPARE(h.executor.running, 0);
    QCOMPARE(h.executor.maxRunning, 1);
}

// The stored interval is written unclamped; waits follow the range the
// setting loads with (0 means 5 minutes, anything below 2 one minute).
void tst_AuthStateManager::periodicRefreshNeverBusyLoops_data()
{
    // The value as stored, possibly out of range; the next column is the number of minutes that
    // the wait must really last.
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<int>("expectedMinutes");
    QTest::newRow("0") << qint64(0) << 5;
    // Without a lower limit, a zero or negative interval would make the loop reload without pause.
    QTest::newRow("-3") << qint64(-3) << 1;
    QTest::newRow("90") << qint64(90) << 60;
}

void tst_AuthStateManager::periodicRefreshNeverBusyLoops()
{
    QFETCH(qint64, stored);
    QFETCH(int, expectedMinutes);

    StateHarness h;
    fillTypicalSetup(h);
    h.clock.setMinuteLength(10ms);
    h.settings.setRefreshIntervalMinutes(stored);
    QElapsedTimer clock;
    qint64 firstReloadAfter = -1;
    connect(&h.state, &AuthStateManager::isLoadingChanged, this, [&] {
        if (firstReloadAfter < 0)
            firstReloadAfter = clock.elapsed();
    });
    clock.start();
    h.state.startWatching();
    QTRY_VERIFY_WITH_TIMEOUT(firstReloadAfter >= 0, 5000);
    h.state.stopWatching();
    // Coarse timers may fire up to 5% early.
    QVERIFY2(firstReloadAfter >= expectedMinutes * 9,
             qPrintable(QString::number(firstReloadAfter)));
    QVERIFY2(firstReloadAfter < (expectedMinutes + 1) * 10 + 1000,
             qPrintable(QString::number(firstReloadAfter)));
}

void tst_AuthStateManager::aFailedRefreshIsKeptUntilOneSucceeds()
{
    StateHarness h;
    fillTypicalSetup(h);
    QSignalSpy changes(&h.state, &AuthStateManager::lastRefreshErrorChanged);
    const ScriptedExecutor::Answer listed =
        ScriptedExecutor::success(projectListJson({{"p1", "P"}}));
    const ScriptedExecutor::Answer down =
        ScriptedExecutor::exit(1, QStringLiteral("ERROR: network down\n"));
    const AppError downError = AppError::commandFailed(1, QStringLiteral("ERROR: network down\n"));

    h.executor.answer(GCloudCommand::listProjects(), down);
    awaitTask(h.state.reload());
    QCOMPARE(h.state.lastRefreshError(), downError);

    h.executor.answer(GCloudCommand::listProjects(), listed);
    awaitTask(h.state.reload());
    QCOMPARE(h.state.lastRefreshError(), std::nullopt);

    // With a list shown the banner stays away, but the refresh still failed.
    h.clock.advance(AuthStateManager::projectCacheTTL);
    h.executor.answer(GCloudCommand::listProjects(), down);
    awaitTask(h.state.reload());
    QVERIFY(!h.state.lastError());
    QCOMPARE(h.state.lastRefreshError(), downError);

    // A file that cannot be read fails it too, before the listing's error.
    h.reader.accountsFailure = AppError::configFileUnreadable(QStringLiteral("/fake/creds.db"));
    awaitTask(h.state.reload());
    QCOMPARE(h.state.lastRefreshError(), h.reader.accountsFailure);

    h.reader.accountsFailure.reset();
    h.executor.answer(GCloudCommand::listProjects(), listed);
    awaitTask(h.state.reload());
    QCOMPARE(h.state.lastRefreshError(), std::nullopt);
    QCOMPARE(changes.count(), 5);
}

void tst_AuthStateManager::onlyTheFirstOfFailingBackgroundRefreshesIsTold()
{
    StateHarness h;
    fillTypicalSetup(h);
    QList<AppError> told;
    QObject::connect(&h.state, &AuthStateManager::backgroundRefreshFailed, &h.state,
                     [&told](const AppError &error) { told.append(error); });
    const AppError down = AppError::commandFailed(1, QStringLiteral("ERROR: network down\n"));
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::failure(down));

    // A refresh the user asked for shows its error in the popup, not as news.
    awaitTask(h.state.reload());
    QCOMPARE(told.count(), 0);

    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"p1", "P"}})));
    awaitTask(h.state.reload());
    h.clock.advance(AuthStateManager::projectCacheTTL);
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::failure(down));
    h.clock.setMinuteLength(10ms);
    h.settings.setRefreshIntervalMinutes(1);
    h.state.startWatching();
    QTRY_VERIFY_WITH_TIMEOUT(h.executor.count(GCloudCommand::listProjects()) >= 5, 5000);
    h.state.stopWatching();
    QTRY_VERIFY(!h.state.isLoading());
    // Told once, with the error, not at every failing refresh.
    QCOMPARE(told, QList{down});
}

void tst_AuthStateManager::changesMadeOutsideCorvelAreTold()
{
    StateHarness h;
    fillTypicalSetup(h);
    QSignalSpy outside(&h.state, &AuthStateManager::contextChangedOutside);
    // The first read finds the context; it sees no change.
    awaitTask(h.state.reload());
    h.state.startWatching();
    QCOMPARE(outside.count(), 0);

    // gcloud run in a terminal: the watch sees it.
    const AuthContext before = h.state.currentContext();
    h.reader.activeName = QStringLiteral("work");
    h.watcher.notifyChange();
    QCOMPARE(outside.count(), 1);
    QCOMPARE(outside.first().first().value<AuthContext>(), before);
    QCOMPARE(h.state.currentContext().activeConfiguration->name, "work");

    // A re-read that finds nothing new tells nothing.
    h.watcher.notifyChange();
    QCOMPARE(outside.count(), 1);

    // Corvel's own switch: gcloud's write is seen by the watch while the
    // command runs, and read back after it; neither is from outside.
    ScriptedExecutor::Answer activate = ScriptedExecutor::success();
    activate.delay = 20ms;
    activate.sideEffect = [&h] {
        h.reader.activeName = QStringLiteral("default");
        h.watcher.notifyChange();
    };
    h.executor.answer(GCloudCommand::activateConfiguration("default"), activate);
    awaitTask(h.state.activateConfiguration("default"));
    QCOMPARE(h.state.currentContext().activeConfiguration->name, "default");
    h.watcher.notifyChange();
    QCOMPARE(outside.count(), 1);

    // A refresh that finds a change made meanwhile tells it too.
    h.state.stopWatching();
    h.reader.configurations[QStringLiteral("default")].project = QStringLiteral("p2");
    awaitTask(h.state.reload());
    QCOMPARE(outside.count(), 2);
}

// These tests need an event loop for coroutines and timers but no windows, so the program runs on
// a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(tst_AuthStateManager)
#include "tst_AuthStateManager.moc"
