// The saved project list: its file's exact shape, the account it belongs to,
// and what a damaged file or an unwritable folder leads to.
#include "GCloudStateManager/ProjectCache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {

const QString me = QStringLiteral("me@example.com");

// Leaving out number gives a project without one, the case in which the saved file has no
// projectNumber key.
Project project(const QString &id, const QString &name,
                std::optional<QString> number = std::nullopt)
{
    return Project{
        .id = id, .name = name, .projectNumber = number, .isPinned = false, .lastUsed = {}};
}

// The two projects cover both shapes of a row: one with a number, one without. The second name
// carries outer spaces, quotes, an accented letter and a backslash, so comparing a loaded entry
// with this one also shows that escaping works and nothing is trimmed. The time is in whole
// seconds, as in the file's text form.
ProjectCaching::Entry typicalEntry()
{
    return {.account = me,
            .fetchedAt = QDateTime(QDate(2026, 12, 18), QTime(14, 5, 7), Qt::UTC),
            .projects = {project("p1", "Project One", "123"),
                         project("p-2", " Zwei \"quoted\" é \\ ", std::nullopt)}};
}

void writeFile(const QString &path, const QByteArray &content)
{
    // A QVERIFY here would only leave this helper and let the test go on, so a failed write ends
    // the process instead. The destructor closes the file, so the content is on disk before the
    // caller loads it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty. The shape test then gets an object without keys
    // and fails there.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ProjectCache : public QObject {
    Q_OBJECT
private slots:
    void savedListLoadsBackForItsAccountOnly();
    void theFileHasTheAgreedShape();
    void theDefaultFileIsInTheUsersCacheFolder();
    void aDamagedFileIsNoList_data();
    void aDamagedFileIsNoList();
    void somethingElseAtThePathIsNoList();
    void anUnwritableFolderFailsAndKeepsTheEarlierList();
};

void tst_ProjectCache::savedListLoadsBackForItsAccountOnly()
{
    QTemporaryDir dir;
    // Neither folder above the file exists yet, so the first load meets a missing path and the
    // first save has to create both.
    ProjectCache cache(dir.filePath(QStringLiteral("deeper/corvel/projects.json")));
    QCOMPARE(cache.load(me), std::nullopt); // nothing saved yet

    QVERIFY(cache.save(typicalEntry()));
    QCOMPARE(cache.load(me), typicalEntry());
    // Another account sees other projects: what was saved for me is not its list.
    QCOMPARE(cache.load(QStringLiteral("robot@p1.iam.gserviceaccount.com")), std::nullopt);
    // Accounts are compared with case: the same address in other capitals gets no list.
    QCOMPARE(cache.load(QStringLiteral("ME@example.com")), std::nullopt);

    // A later save replaces the list; an empty list is a list.
    ProjectCaching::Entry empty{
        .account = me, .fetchedAt = typicalEntry().fetchedAt, .projects = {}};
    QVERIFY(cache.save(empty));
    QCOMPARE(cache.load(me), empty);

    // A time given in another zone is kept as the same moment, in UTC.
    ProjectCaching::Entry zoned = typicalEntry();
    // 15:05:07 at an offset of 3600 seconds is 14:05:07 in UTC, the time in typicalEntry().
    zoned.fetchedAt = QDateTime(QDate(2026, 12, 18), QTime(15, 5, 7), Qt::OffsetFromUTC, 3600);
    QVERIFY(cache.save(zoned));
    QCOMPARE(cache.load(me)->fetchedAt, typicalEntry().fetchedAt);
    // QDateTime equality compares moments and would also hold for a time still in the other zone,
    // so the time spec is checked separately.
    QCOMPARE(cache.load(me)->fetchedAt.timeSpec(), Qt::UTC);
}

// Shell completion reads this file too: the shape is fixed.
void tst_ProjectCache::theFileHasTheAgreedShape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("projects.json"));
    ProjectCache cache(path);
    QVERIFY(cache.save(typicalEntry()));
    // Text that does not parse gives a null document and so an empty object, which the comparison
    // of keys below catches.
    const QJsonObject root = QJsonDocument::fromJson(readFile(path)).object();
    // QJsonObject returns its keys sorted, so this fixes which keys exist, not their order in the
    // file.
    QCOMPARE(root.keys(), (QStringList{"account", "fetchedAt", "projects"}));
    QCOMPARE(root.value("account").toString(), me);
    QCOMPARE(root.value("fetchedAt").toString(), QStringLiteral("2026-12-18T14:05:07Z"));
    const QJsonArray projects = root.value("projects").toArray();
    QCOMPARE(projects.size(), 2);
    QCOMPARE(projects.at(0).toObject(),
             (QJsonObject{{"projectId", "p1"}, {"name", "Project One"}, {"projectNumber", "123"}}));
    // No number from gcloud: no key.
    QCOMPARE(projects.at(1).toObject().keys(), (QStringList{"name", "projectId"}));
    // Nothing is left beside it from the write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"projects.json"});
}

void tst_ProjectCache::theDefaultFileIsInTheUsersCacheFolder()
{
    QTemporaryDir dir;
    // The variable has to be set before the path is asked for; the expected path is then known
    // without touching the real cache folder.
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    QCOMPARE(ProjectCache::defaultFilePath(), dir.filePath(QStringLiteral("corvel/projects.json")));
    qunsetenv("XDG_CACHE_HOME");
}

void tst_ProjectCache::aDamagedFileIsNoList_data()
{
    QTest::addColumn<QByteArray>("content");
    // Most rows damage this text in a single place. The search strings must match it byte for
    // byte: a replace that finds nothing leaves the text as it is, and the row would no longer
    // test its damage.
    const QByteArray good =
        R"({"account":"me@example.com","fetchedAt":"2026-12-18T14:05:07Z","projects":[{"projectId":"p1","name":"One"}]})";
    QTest::newRow("empty") << QByteArray();
    // The last three bytes are the brackets that close the project, the list and the root object.
    QTest::newRow("cut short") << good.left(good.size() - 3);
    QTest::newRow("not JSON") << QByteArray("projects: p1\n");
    QTest::newRow("an array") << QByteArray("[]");
    QTest::newRow("no account") << QByteArray(good).replace("\"account\"", "\"acount\"");
    QTest::newRow("account not a string") << QByteArray(good).replace("\"me@example.com\"", "7");
    QTest::newRow("no time") << QByteArray(good).replace("fetchedAt", "fetched");
    QTest::newRow("not a time") << QByteArray(good).replace("2026-12-18T14:05:07Z", "yesterday");
    QTest::newRow("projects not a list")
        << QByteArray(good).replace(R"([{"projectId":"p1","name":"One"}])", "{}");
    QTest::newRow("a project without a name") << QByteArray(good).replace(R"(,"name":"One")", "");
    QTest::newRow("a project that is a string")
        << QByteArray(good).replace(R"({"projectId":"p1","name":"One"})", R"("p1")");
    // A missing number is allowed, a null one is not: the key is either a string or absent.
    QTest::newRow("a null project number")
        << QByteArray(good).replace(R"("name":"One")", R"("name":"One","projectNumber":null)");
    // The bytes 0xff and 0xfe never occur in UTF-8, while the JSON around them stays intact.
    QTest::newRow("not UTF-8") << QByteArray(good).replace("One", "\xff\xfe");
    QTest::newRow("a good file with garbage after it") << good + "}";
}

void tst_ProjectCache::aDamagedFileIsNoList()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("projects.json"));
    writeFile(path, content);
    ProjectCache cache(path);
    // The good text belongs to this same account, so in the rows that leave the account alone it
    // is the damage, not a mismatch, that yields no list.
    QCOMPARE(cache.load(me), std::nullopt);
    // The next save replaces it.
    QVERIFY(cache.save(typicalEntry()));
    QCOMPARE(cache.load(me), typicalEntry());
}

void tst_ProjectCache::somethingElseAtThePathIsNoList()
{
    QTemporaryDir dir;
    // A FIFO: reading it would wait for a writer for ever.
    const QString fifo = dir.filePath(QStringLiteral("fifo.json"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(ProjectCache(fifo).load(me), std::nullopt);
    const QString folder = dir.filePath(QStringLiteral("folder.json"));
    QVERIFY(QDir().mkdir(folder));
    ProjectCache atAFolder(folder);
    QCOMPARE(atAFolder.load(me), std::nullopt);
    // A folder cannot be replaced by a file, so save has to report an error rather than succeed.
    QVERIFY(!atAFolder.save(typicalEntry()));
}

void tst_ProjectCache::anUnwritableFolderFailsAndKeepsTheEarlierList()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("corvel"));
    ProjectCache cache(folder + QStringLiteral("/projects.json"));
    QVERIFY(cache.save(typicalEntry()));
    ProjectCaching::Entry newer = typicalEntry();
    // One project fewer than the saved entry, so a later load tells which of the two is on disk.
    newer.projects.removeLast();

    // A write that fails half-way (here: past the largest file this process
    // may write, which holds for root too) leaves the earlier list whole.
    {
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that save can return.
        const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Sixteen bytes is less than the JSON of any entry needs. Only the soft limit drops; the
        // hard one stays, so the old value can be set again without privileges.
        small.rlim_cur = 16;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the limit and the signal handler are back: a
        // failing QVERIFY returns at once and would leave both changed for the rest of the
        // process.
        const auto written = cache.save(newer);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, ignored);
        QVERIFY(!written);
        QVERIFY2(written.error().errorDescription().startsWith(
                     QStringLiteral("Could not save the project list to ") + folder),
                 qPrintable(written.error().errorDescription()));
    }
    QCOMPARE(cache.load(me), typicalEntry());
    // The failed write must not leave a partial file in the folder either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"projects.json"});

    // A folder that cannot be made: a file stands where it would be.
    writeFile(dir.filePath(QStringLiteral("file")), "x");
    // A path below a regular file can never become a folder, so save fails at an earlier step than
    // above and its message names that step.
    ProjectCache nowhere(dir.filePath(QStringLiteral("file/corvel/projects.json")));
    const auto made = nowhere.save(typicalEntry());
    QVERIFY(!made);
    QVERIFY(
        made.error().errorDescription().startsWith(QStringLiteral("Could not create the folder")));
    QCOMPARE(nowhere.load(me), std::nullopt);

    // A folder the user may not write to (root may write anywhere).
    if (::geteuid() != 0) {
        // Read and execute without write: the saved file can still be reached and read, but no
        // entry in the folder can be created or replaced.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QVERIFY(!cache.save(newer));
        QCOMPARE(cache.load(me), typicalEntry());
        // Write permission comes back because the temporary folder can only be removed once the
        // file in here can be deleted.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
}

QTEST_GUILESS_MAIN(tst_ProjectCache)
#include "tst_ProjectCache.moc"
