// What the watcher sees of gcloud's directory: which file feeds which part of
// the context, what a set of changed files asks a refresh to read again, and,
// on the real gcloud, that its own housekeeping wakes nobody.
#include "GCloudStateManager/FileWatcher.h"
#include "GCloudStateManager/GCloudDirectoryScope.h"
#include "support/TempGCloudDir.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using Role = GCloudDirectoryScope::Role;

Q_DECLARE_METATYPE(ContextChanges)

namespace {

const QString root = QStringLiteral("/home/me/.config/gcloud");

QString under(const QString &relative)
{
    return root + u'/' + relative;
}

// Every notification of a watcher.
struct Recorder {
    // The connection hangs on context rather than on the watcher alone, so it ends with the
    // recorder. The lambda holds this, so a recorder has to stay where it was built; the QObject
    // member already forbids copying it.
    explicit Recorder(FileWatching &watcher)
    {
        QObject::connect(&watcher, &FileWatching::changed, &context,
                         [this](const FileChanges &changes) { seen.append(changes); });
    }
    QSet<QString> paths() const
    {
        QSet<QString> all;
        for (const FileChanges &changes : seen)
            all.unite(changes.paths);
        return all;
    }
    QObject context;
    // One entry per notification, in order of arrival. Tests compare its size with a number of
    // wake-ups and clear it between steps.
    QList<FileChanges> seen;
};

} // namespace

class tst_GCloudDirectoryScope : public QObject {
    Q_OBJECT
private slots:
    void roles_data();
    void roles();
    void anADCFileElsewhereIsWatchedInItsFolder();
    void contextChanges_data();
    void contextChanges();
    void realGCloudRuns();
};

void tst_GCloudDirectoryScope::roles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Role>("role");
    QTest::newRow("active name") << under("active_config") << Role::activeConfigName;
    QTest::newRow("a configuration") << under("configurations/config_work") << Role::configuration;
    QTest::newRow("configuration with odd name")
        << under("configurations/config_a b-c") << Role::configuration;
    QTest::newRow("other file among the configurations")
        << under("configurations/.config_work.swp") << Role::notRead;
    // A change reported for the folder carries no configuration name, so it cannot be narrowed to
    // one configuration. The directory itself, further down, is treated alike.
    QTest::newRow("the configurations folder")
        << under("configurations") << Role::allConfigurations;
    QTest::newRow("legacy properties") << under("properties") << Role::allConfigurations;
    QTest::newRow("the directory itself") << root << Role::allConfigurations;
    QTest::newRow("credential database") << under("credentials.db") << Role::accounts;
    QTest::newRow("its journal") << under("credentials.db-journal") << Role::notRead;
    QTest::newRow("ADC") << under("application_default_credentials.json") << Role::adc;
    QTest::newRow("a log") << under("logs/2026.01.01/10.00.00.000000.log") << Role::notRead;
    QTest::newRow("the log folder") << under("logs") << Role::notRead;
    QTest::newRow("sentinel") << under("config_sentinel") << Role::notRead;
    QTest::newRow("per-configuration cache") << under("work_configs.db") << Role::notRead;
    QTest::newRow("an unknown file") << under("something_new") << Role::notRead;
    // The path becomes /home/me/.config/gcloud-old/active_config. It begins with the root's text,
    // so a prefix test without the separating slash would take it for gcloud's own active_config.
    QTest::newRow("a sibling with the same prefix")
        << root + QStringLiteral("-old/active_config") << Role::notRead;
    QTest::newRow("elsewhere") << QStringLiteral("/tmp/active_config") << Role::notRead;
}

void tst_GCloudDirectoryScope::roles()
{
    QFETCH(QString, path);
    QFETCH(Role, role);
    const GCloudDirectoryScope scope(root);
    QCOMPARE(scope.roleOf(path), role);
    // counts() has to agree with roleOf() on each path: a path counts exactly when its role is
    // other than notRead.
    QCOMPARE(scope.counts(path), role != Role::notRead);
}

void tst_GCloudDirectoryScope::anADCFileElsewhereIsWatchedInItsFolder()
{
    const GCloudDirectoryScope own(root);
    QCOMPARE(own.watchedDirectories(), QStringList{root});
    QVERIFY(own.entersDirectory(under("configurations")));
    QVERIFY(!own.entersDirectory(under("logs")));
    QVERIFY(!own.entersDirectory(under("configurations/sub")));

    // The "./" in the argument has to be cleaned away: the folder comes out as /home/me/keys, and
    // a change to /home/me/keys/sa.json matches the file.
    const GCloudDirectoryScope elsewhere(root, QStringLiteral("/home/me/keys/./sa.json"));
    QCOMPARE(elsewhere.watchedDirectories(), (QStringList{root, "/home/me/keys"}));
    QCOMPARE(elsewhere.roleOf(QStringLiteral("/home/me/keys/sa.json")), Role::adc);
    // Watching the folder also brings in its other files, so neighbours of the key have to be
    // turned away by role.
    QCOMPARE(elsewhere.roleOf(QStringLiteral("/home/me/keys/other.json")), Role::notRead);
    // gcloud's own file is not what is read now.
    QCOMPARE(elsewhere.roleOf(under("application_default_credentials.json")), Role::notRead);
    QVERIFY(!elsewhere.entersDirectory(QStringLiteral("/home/me/keys/sub")));

    // Kept inside gcloud's directory: nothing more to watch.
    const GCloudDirectoryScope inside(root, under("my-adc.json"));
    QCOMPARE(inside.watchedDirectories(), QStringList{root});
    QCOMPARE(inside.roleOf(under("my-adc.json")), Role::adc);
}

void tst_GCloudDirectoryScope::contextChanges_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<ContextChanges>("expected");
    ContextChanges activation;
    activation.activeConfigName = true;
    QTest::newRow("activation") << QStringList{"active_config", "config_sentinel"} << activation;
    ContextChanges two;
    // The names lose the config_ prefix of the file: configurations/config_work gives work. The
    // journal beside the database adds nothing.
    two.configurations = {"default", "work"};
    two.accounts = true;
    QTest::newRow("two configurations and the accounts")
        << QStringList{"configurations/config_default", "configurations/config_work",
                       "credentials.db", "credentials.db-journal"}
        << two;
    ContextChanges adc;
    adc.adc = true;
    QTest::newRow("ADC") << QStringList{"application_default_credentials.json"} << adc;
    // One change to properties widens the answer to everything; active_config beside it cannot
    // narrow it again.
    QTest::newRow("legacy properties: everything")
        << QStringList{"properties", "active_config"} << ContextChanges::all();
    QTest::newRow("housekeeping only")
        << QStringList{"logs/2026.01.01/x.log", "gce", "access_tokens.db"} << ContextChanges{};
}

void tst_GCloudDirectoryScope::contextChanges()
{
    QFETCH(QStringList, paths);
    QFETCH(ContextChanges, expected);
    const GCloudDirectoryScope scope(root);
    QSet<QString> absolute;
    for (const QString &path : paths)
        absolute.insert(under(path));
    QCOMPARE(scope.contextChanges(FileChanges::of(absolute)), expected);
    // Independent of the row: when no particular files are known to have changed, the refresh has
    // to read everything again.
    QCOMPARE(scope.contextChanges(FileChanges::all()), ContextChanges::all());
}

// gcloud's own runs, watched twice: through the scope as the application
// watches, and whole, to see every file gcloud wrote. Read-only commands and
// network commands failing offline must wake no one; every file gcloud writes
// must be either one Corvel reads or one the table explains.
void tst_GCloudDirectoryScope::realGCloudRuns()
{
    SKIP_WITHOUT_GCLOUD();
    TempGCloudDir dir;
    // Shared by the watcher, which filters with it, and by this test, which asks it for roles at
    // the end.
    const auto scope = std::make_shared<GCloudDirectoryScope>(dir.path());
    FileWatcher scoped(scope->watchedDirectories(), std::chrono::milliseconds(300), scope);
    FileWatcher whole({dir.path()}, std::chrono::milliseconds(300));
    // Both recorders are connected before start(), so the first notification cannot slip past
    // them.
    Recorder notified(scoped);
    Recorder everything(whole);
    QVERIFY(scoped.start());
    QVERIFY(whole.start());
    // Waits until a whole 600 ms round, twice the interval given to the watchers, brings nothing
    // new. seen starts at -1, which no sum of sizes equals, so at least one round runs. If two
    // notifications arrive in the first round, it ends with 2 against 0, the second with 2 against
    // 2, and the loop stops. qWait() keeps the event loop running so that the signals arrive.
    const auto settle = [&] {
        for (qsizetype seen = -1; seen != notified.seen.size() + everything.seen.size();) {
            seen = notified.seen.size() + everything.seen.size();
            QTest::qWait(600);
        }
    };
    const auto gcloud = [&](const QStringList &arguments) {
        return dir.gcloud(arguments).exitCode;
    };

    // The first runs lay the directory out: these are real changes.
    QCOMPARE(gcloud({"config", "set", "project", "p1"}), 0);
    QCOMPARE(gcloud({"config", "configurations", "create", "work"}), 0);
    QCOMPARE(gcloud({"auth", "list"}), 0);
    settle();
    QVERIFY(!notified.seen.isEmpty());

    notified.seen.clear();
    QCOMPARE(gcloud({"config", "configurations", "activate", "default"}), 0);
    settle();
    // One activation gives one notification, naming active_config alone, whatever else gcloud
    // wrote in the same run.
    QCOMPARE(notified.seen.size(), 1);
    QCOMPARE(notified.seen.at(0), FileChanges::of({dir.filePath("active_config")}));

    notified.seen.clear();
    const QList<QStringList> readOnly{
        {"config", "list"},
        {"config", "get-value", "project"},
        {"config", "configurations", "list"},
        {"auth", "list"},
        {"info"},
        {"projects", "list", "--format=json"}, // fails offline
    };
    for (const QStringList &arguments : readOnly) {
        // The exit code is dropped because projects list fails offline. Settling after each
        // command ties a notification to the command that caused it.
        gcloud(arguments);
        settle();
        if (!notified.seen.isEmpty())
            QFAIL(qPrintable(arguments.join(u' ') + QStringLiteral(" woke the watcher: ") +
                             QStringList(notified.paths().values()).join(u' ')));
    }

    // everything was not cleared along the way, so this covers the files written by all the runs
    // above, the first ones included.
    for (const QString &path : everything.paths()) {
        const QString relative = QDir(dir.path()).relativeFilePath(path);
        // housekeepingReason() takes the path relative to gcloud's directory, whereas roleOf()
        // takes it absolute.
        QVERIFY2(
            scope->roleOf(path) != Role::notRead ||
                GCloudDirectoryScope::housekeepingReason(relative),
            qPrintable(
                QStringLiteral("gcloud wrote %1, which the table does not explain").arg(relative)));
    }
}

QTEST_GUILESS_MAIN(tst_GCloudDirectoryScope)
#include "tst_GCloudDirectoryScope.moc"
