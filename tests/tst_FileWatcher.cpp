#include "GCloudStateManager/Debouncer.h"
#include "GCloudStateManager/FileWatcher.h"
#include "support/TempGCloudDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds interval = 300ms;
// Long enough past the interval for a held-back notification to have come.
constexpr std::chrono::milliseconds settle = interval + 200ms;

// Every notification of one watcher, with the moment it came.
class Notifications {
public:
    explicit Notifications(FileWatching &watcher)
    {
        QObject::connect(&watcher, &FileWatching::changed, &m_context,
                         [this](const FileChanges &changes) {
                             m_times.append(SteadyClock::now());
                             m_changes.append(changes);
                         });
    }
    qsizetype count() const { return m_times.size(); }
    // What each notification said had changed.
    const QList<FileChanges> &changes() const { return m_changes; }
    SteadyClock::time_point last() const { return m_times.last(); }
    const QList<SteadyClock::time_point> &times() const { return m_times; }
    bool waitForCount(qsizetype count, std::chrono::milliseconds timeout = 3s) const
    {
        return QTest::qWaitFor([&] { return m_times.size() >= count; }, int(timeout.count()));
    }
    // Runs the event loop until a whole settle period passes without a notification.
    void waitForQuiet() const
    {
        for (qsizetype seen = -1; seen != m_times.size();) {
            seen = m_times.size();
            QTest::qWait(int(settle.count()));
        }
    }

private:
    QObject m_context;
    QList<SteadyClock::time_point> m_times;
    QList<FileChanges> m_changes;
};

// Enters only the subdirectory "in" and counts only files named "*.keep".
class KeepFilesInside : public WatchScope {
public:
    explicit KeepFilesInside(const QString &root) : m_inside(root + QStringLiteral("/in")) {}
    bool entersDirectory(const QString &path) const override { return path == m_inside; }
    bool counts(const QString &path) const override { return path.endsWith(u".keep"); }

private:
    QString m_inside;
};

void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

int inotifyInstances()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) >
                0 &&
            qstrcmp(target, "anon_inode:inotify") == 0)
            ++count;
    }
    return count;
}

// Names, sizes and modification times of everything below a directory.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    QDir dir(root);
    for (const QFileInfo &info :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        entries.append(QStringLiteral("%1 %2 %3")
                           .arg(info.fileName())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch()));
        if (info.isDir() && !info.isSymLink())
            entries += snapshot(info.filePath());
    }
    return entries;
}

} // namespace

class tst_FileWatcher : public QObject {
    Q_OBJECT
private slots:
    void debouncerPassesTheFirstAndHoldsBackTheRest();
    void debouncerWithoutIntervalPassesEverything();
    void singleWriteGivesExactlyOne();
    void notificationsNameWhatChanged();
    void openingForWritingAndSameModeAreNoChange();
    void aWriteCountsWhenTheFileIsClosed();
    void scopeDecidesWhatIsWatchedAndCounted();
    void readingGivesNoneAndNothingIsWritten();
    void changeWithinTheIntervalIsDeliveredAtItsEnd();
    void burstGivesAtMostTwoAndTheLastAfterTheLastWrite();
    void gcloudConfigSetProject_data();
    void gcloudConfigSetProject();
    void missingDirectoryIsWatchedOnceItAppears_data();
    void missingDirectoryIsWatchedOnceItAppears();
    void deletedAndRecreatedDirectoryIsFollowed();
    void newSubdirectoriesAreWatched();
    void symbolicLinksBelowAreNotFollowed();
    void lostEventsLeadToARescan();
    void stopBeforeStartAndTwiceDoesNothing();
    void secondStartLeavesOneWatch();
    void startFailsOnlyWithoutInotify();
};

void tst_FileWatcher::debouncerPassesTheFirstAndHoldsBackTheRest()
{
    Debouncer debouncer(100ms);
    QSignalSpy fired(&debouncer, &Debouncer::fired);
    QElapsedTimer sinceFirst;

    debouncer.submit();
    sinceFirst.start();
    QCOMPARE(fired.count(), 1); // at once, not after the interval
    debouncer.submit();
    debouncer.submit();
    QCOMPARE(fired.count(), 1);
    QVERIFY(fired.wait(1000));
    QVERIFY2(sinceFirst.elapsed() >= 100, qPrintable(QString::number(sinceFirst.elapsed())));
    QCOMPARE(fired.count(), 2); // one for both held-back batches
    QTest::qWait(150);
    QCOMPARE(fired.count(), 2);

    // After a quiet interval the next one passes at once again.
    debouncer.submit();
    QCOMPARE(fired.count(), 3);
    // reset() drops what is held back and forgets the last notification.
    debouncer.submit();
    debouncer.reset();
    QTest::qWait(150);
    QCOMPARE(fired.count(), 3);
    debouncer.submit();
    QCOMPARE(fired.count(), 4);
}

void tst_FileWatcher::debouncerWithoutIntervalPassesEverything()
{
    Debouncer debouncer(0ms);
    QSignalSpy fired(&debouncer, &Debouncer::fired);
    for (int i = 0; i < 5; ++i)
        debouncer.submit();
    QCOMPARE(fired.count(), 5);
}

void tst_FileWatcher::singleWriteGivesExactlyOne()
{
    TempGCloudDir dir;
    dir.write(QStringLiteral("configurations/config_default"), "[core]\n");
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // Created, modified and closed in one go: one batch.
    writeFile(dir.filePath(QStringLiteral("configurations/config_default")),
              "[core]\nproject = a\n");
    QVERIFY(notifications.waitForCount(1));
    notifications.waitForQuiet();
    QCOMPARE(notifications.count(), 1);
}

void tst_FileWatcher::notificationsNameWhatChanged()
{
    TempGCloudDir dir;
    dir.write(QStringLiteral("configurations/config_default"), "[core]\n");
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    const QString config = dir.filePath(QStringLiteral("configurations/config_default"));
    writeFile(config, "[core]\nproject = a\n");
    QVERIFY(notifications.waitForCount(1));
    QCOMPARE(notifications.changes().at(0), FileChanges::of({config}));

    // Held back within the interval: one notification at its end names both.
    const QString active = dir.filePath(QStringLiteral("active_config"));
    const QString database = dir.filePath(QStringLiteral("credentials.db"));
    writeFile(active, "default");
    QTest::qWait(20);
    writeFile(database);
    QVERIFY(notifications.waitForCount(2));
    notifications.waitForQuiet();
    QCOMPARE(notifications.count(), 2);
    QCOMPARE(notifications.changes().at(1), FileChanges::of({active, database}));
}

// What gcloud does to its credential database on every run, read-only ones
// too: it opens the file for writing and closes it unwritten, and sets its
// mode to the one it has. Only a real change of content or permissions counts.
void tst_FileWatcher::openingForWritingAndSameModeAreNoChange()
{
    TempGCloudDir dir;
    const QString database = dir.filePath(QStringLiteral("credentials.db"));
    writeFile(database, "rows");
    const QByteArray encoded = QFile::encodeName(database);
    QCOMPARE(::chmod(encoded.constData(), 0600), 0);
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    const int fd = ::open(encoded.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(::chmod(encoded.constData(), 0600), 0);
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 0);

    QCOMPARE(::chmod(encoded.constData(), 0), 0);
    QVERIFY(notifications.waitForCount(1));
    QCOMPARE(notifications.changes().at(0), FileChanges::of({database}));
    notifications.waitForQuiet();
    QCOMPARE(::chmod(encoded.constData(), 0600), 0);
    writeFile(database, "other rows");
    QVERIFY(notifications.waitForCount(2));
    notifications.waitForQuiet();
    QCOMPARE(notifications.count(), 2);
}

// gcloud truncates a file, then writes it: read between the two, the file is
// empty. A write counts when the file is closed, or a moment later when the
// writer keeps it open (SQLite).
void tst_FileWatcher::aWriteCountsWhenTheFileIsClosed()
{
    TempGCloudDir dir;
    const QString path = dir.filePath(QStringLiteral("active_config"));
    writeFile(path, "default");
    FileWatcher watcher({dir.path()}, interval);
    QList<QByteArray> seen; // what a refresh would read at each notification
    connect(&watcher, &FileWatching::changed, this, [&] {
        QFile file(path);
        seen.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    });
    QVERIFY(watcher.start());

    const QByteArray encoded = QFile::encodeName(path);
    int fd = ::open(encoded.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QTest::qWait(8); // past the batch window, within the grace
    QCOMPARE(::write(fd, "work", 4), 4);
    ::close(fd);
    QTRY_COMPARE(seen.size(), 1);
    QTest::qWait(int(settle.count()));
    QCOMPARE(seen, QList<QByteArray>{"work"});

    // Kept open: it counts within the grace, and again when closed.
    fd = ::open(encoded.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "open", 4), 4);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 200);
    QCOMPARE(seen.last(), QByteArray("open"));
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, 1000);
}

void tst_FileWatcher::scopeDecidesWhatIsWatchedAndCounted()
{
    TempGCloudDir dir;
    for (const char *folder : {"in/deeper", "out"})
        QVERIFY(QDir().mkpath(dir.filePath(QString::fromLatin1(folder))));
    FileWatcher watcher({dir.path()}, interval, std::make_shared<KeepFilesInside>(dir.path()));
    Notifications notifications(watcher);
    QVERIFY(watcher.start());
    QCOMPARE(watcher.watchedDirectories(), (QStringList{dir.path(), dir.filePath("in")}));

    writeFile(dir.filePath(QStringLiteral("out/a.keep")));
    writeFile(dir.filePath(QStringLiteral("in/deeper/b.keep")));
    writeFile(dir.filePath(QStringLiteral("in/c.txt")));
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("in/new"))));
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 0);

    writeFile(dir.filePath(QStringLiteral("in/d.keep")));
    QVERIFY(notifications.waitForCount(1));
    QCOMPARE(notifications.changes().at(0), FileChanges::of({dir.filePath("in/d.keep")}));
}

void tst_FileWatcher::readingGivesNoneAndNothingIsWritten()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("default");
    dir.writeConfiguration(QStringLiteral("default"), "[core]\nproject = a\n");
    dir.write(QStringLiteral("legacy_credentials/me@example.com/adc.json"), "{}");
    const QStringList before = snapshot(dir.path());
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // What the state object does after every notification: it must not cause another.
    for (const QString &relative :
         {QStringLiteral("active_config"), QStringLiteral("configurations/config_default"),
          QStringLiteral("legacy_credentials/me@example.com/adc.json")}) {
        QFile file(dir.filePath(relative));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().isEmpty());
    }
    QVERIFY(!snapshot(dir.path()).isEmpty());
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 0);
    watcher.stop();
    QCOMPARE(snapshot(dir.path()), before);
}

void tst_FileWatcher::changeWithinTheIntervalIsDeliveredAtItsEnd()
{
    TempGCloudDir dir;
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    writeFile(dir.filePath(QStringLiteral("active_config")), "default");
    QVERIFY(notifications.waitForCount(1, 1s));
    // The change a leading-edge limit alone would drop for good.
    writeFile(dir.filePath(QStringLiteral("active_config")), "other");
    const auto secondWrite = SteadyClock::now();
    QVERIFY(notifications.waitForCount(2, 1s));
    QVERIFY(notifications.last() > secondWrite);
    // Held back to the end of the interval, not passed at once.
    const auto spacing = notifications.times()[1] - notifications.times()[0];
    QVERIFY2(spacing >= 299ms, qPrintable(QString::number(
                                   std::chrono::duration<double, std::milli>(spacing).count())));
    notifications.waitForQuiet();
    QCOMPARE(notifications.count(), 2);
}

void tst_FileWatcher::burstGivesAtMostTwoAndTheLastAfterTheLastWrite()
{
    TempGCloudDir dir;
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // 50 writes spread over less than 0.2 s, from another thread, while the
    // event loop delivers batches as they come.
    std::atomic<bool> done = false;
    SteadyClock::time_point firstWrite;
    SteadyClock::time_point lastWrite;
    std::thread writer([&] {
        firstWrite = SteadyClock::now();
        for (int i = 0; i < 50; ++i) {
            writeFile(dir.filePath(QStringLiteral("file%1").arg(i % 5)), QByteArray::number(i));
            std::this_thread::sleep_for(2ms);
        }
        lastWrite = SteadyClock::now();
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 5000));
    writer.join();
    notifications.waitForQuiet();

    // At most one per interval, plus the first: two for a burst shorter than
    // the interval (more only when a loaded machine stretched the burst).
    const double burstIntervals = std::chrono::duration<double>(lastWrite - firstWrite) / interval;
    const qsizetype allowed = 1 + qsizetype(std::ceil(burstIntervals));
    QVERIFY2(notifications.count() >= 1 && notifications.count() <= std::max<qsizetype>(allowed, 2),
             qPrintable(QStringLiteral("%1 notifications for a burst of %2 intervals")
                            .arg(notifications.count())
                            .arg(burstIntervals)));
    QVERIFY(notifications.last() >= lastWrite);
}

void tst_FileWatcher::gcloudConfigSetProject_data()
{
    QTest::addColumn<bool>("usedBefore");
    QTest::newRow("fresh directory") << false;
    QTest::newRow("directory gcloud has used") << true;
}

void tst_FileWatcher::gcloudConfigSetProject()
{
    SKIP_WITHOUT_GCLOUD();
    QFETCH(bool, usedBefore);
    TempGCloudDir dir;
    if (usedBefore)
        QCOMPARE(dir.gcloud({"config", "set", "project", "before"}).exitCode, 0);
    FileWatcher watcher({dir.path()}, interval);
    // At every notification, look at what a refresh would find.
    QList<QStringList> seen;
    connect(&watcher, &FileWatching::changed, this, [&] { seen.append(snapshot(dir.path())); });
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    QProcess gcloud;
    gcloud.setProcessEnvironment(dir.environment());
    gcloud.setStandardInputFile(QProcess::nullDevice());
    QSignalSpy finished(&gcloud, &QProcess::finished);
    gcloud.start(TempGCloudDir::gcloudPath(), {"config", "set", "project", "corvel-watched"});
    QVERIFY(finished.wait(60000));
    QCOMPARE(gcloud.exitCode(), 0);
    notifications.waitForQuiet();

    // gcloud writes a log at its start and the property later: the last
    // notification must come after its last write, so that a refresh then
    // sees everything gcloud left behind.
    QVERIFY(notifications.count() >= 1);
    QCOMPARE(seen.last(), snapshot(dir.path()));
    QFile config(dir.filePath(QStringLiteral("configurations/config_default")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains("project = corvel-watched"));
}

void tst_FileWatcher::missingDirectoryIsWatchedOnceItAppears_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("one level") << QStringLiteral("gcloud");
    QTest::newRow("three levels") << QStringLiteral("home/.config/gcloud");
}

void tst_FileWatcher::missingDirectoryIsWatchedOnceItAppears()
{
    QFETCH(QString, missing);
    QTemporaryDir parent;
    const QString root = parent.filePath(missing);
    FileWatcher watcher({root}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());
    QCOMPARE(watcher.watchedDirectories(), QStringList{parent.path()});

    // Unrelated changes beside the missing directory are not its changes.
    writeFile(parent.filePath(QStringLiteral("unrelated")));
    QTest::qWait(100);
    QCOMPARE(notifications.count(), 0);

    // Made in one go, as gcloud's first run does: the appearance is a change.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/configurations")));
    QVERIFY(notifications.waitForCount(1));
    notifications.waitForQuiet();
    QCOMPARE(watcher.watchedDirectories(), (QStringList{root, root + "/configurations"}));
    const qsizetype before = notifications.count();
    writeFile(root + QStringLiteral("/configurations/config_default"));
    QVERIFY(notifications.waitForCount(before + 1));
}

void tst_FileWatcher::deletedAndRecreatedDirectoryIsFollowed()
{
    TempGCloudDir parent;
    const QString root = parent.filePath(QStringLiteral("gcloud"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/configurations")));
    writeFile(root + QStringLiteral("/active_config"));
    FileWatcher watcher({root}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // A user resetting gcloud.
    QVERIFY(QDir(root).removeRecursively());
    QVERIFY(notifications.waitForCount(1));
    notifications.waitForQuiet();
    QCOMPARE(watcher.watchedDirectories(), QStringList{parent.path()});

    qsizetype before = notifications.count();
    QVERIFY(QDir().mkdir(root));
    QVERIFY(notifications.waitForCount(before + 1));
    notifications.waitForQuiet();
    before = notifications.count();
    writeFile(root + QStringLiteral("/active_config"));
    QVERIFY(notifications.waitForCount(before + 1));
    QCOMPARE(watcher.watchedDirectories(), QStringList{root});

    // And once more, moved away instead of deleted.
    notifications.waitForQuiet();
    QVERIFY(QDir().rename(root, parent.filePath(QStringLiteral("gcloud.old"))));
    before = notifications.count();
    QVERIFY(notifications.waitForCount(before + 1));
    notifications.waitForQuiet();
    QCOMPARE(watcher.watchedDirectories(), QStringList{parent.path()});
    before = notifications.count();
    writeFile(parent.filePath(QStringLiteral("gcloud.old/active_config")));
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), before);
}

void tst_FileWatcher::newSubdirectoriesAreWatched()
{
    TempGCloudDir dir;
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // The inner directory exists before the outer one can be watched.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("logs/2026.01.02"))));
    QVERIFY(notifications.waitForCount(1));
    notifications.waitForQuiet();
    const qsizetype before = notifications.count();
    writeFile(dir.filePath(QStringLiteral("logs/2026.01.02/10.00.00.000000.log")));
    QVERIFY(notifications.waitForCount(before + 1));
    QVERIFY(watcher.watchedDirectories().contains(dir.filePath(QStringLiteral("logs/2026.01.02"))));
}

void tst_FileWatcher::symbolicLinksBelowAreNotFollowed()
{
    TempGCloudDir dir;
    QTemporaryDir outside;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("sub"))));
    QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("loop"))));
    QVERIFY(QFile::link(QStringLiteral(".."), dir.filePath(QStringLiteral("sub/up"))));
    QVERIFY(QFile::link(outside.path(), dir.filePath(QStringLiteral("outside"))));
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());
    QCOMPARE(watcher.watchedDirectories(), (QStringList{dir.path(), dir.filePath("sub")}));

    writeFile(outside.filePath(QStringLiteral("elsewhere")));
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 0);
    writeFile(dir.filePath(QStringLiteral("loop/sub/up/inside")));
    QVERIFY(notifications.waitForCount(1));

    // The watched path itself may be a link: a configuration directory kept elsewhere.
    const QString link = outside.filePath(QStringLiteral("gcloud-link"));
    QVERIFY(QFile::link(dir.path(), link));
    FileWatcher throughLink({link}, interval);
    Notifications viaLink(throughLink);
    QVERIFY(throughLink.start());
    QCOMPARE(throughLink.watchedDirectories(), (QStringList{link, link + "/sub"}));
    writeFile(dir.filePath(QStringLiteral("sub/file")));
    QVERIFY(viaLink.waitForCount(1));
}

void tst_FileWatcher::lostEventsLeadToARescan()
{
    bool ok = false;
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    const int queueLimit =
        limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt(&ok) : 0;
    if (!ok || queueLimit > 200000)
        QSKIP("the inotify queue limit is unknown or too large to overflow quickly");

    TempGCloudDir dir;
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());

    // Fill the queue while nothing reads it (alternating files, so the kernel
    // cannot merge the events), then make a directory whose creation is lost.
    const int a =
        ::open(QFile::encodeName(dir.filePath("a")).constData(), O_CREAT | O_WRONLY, 0600);
    const int b =
        ::open(QFile::encodeName(dir.filePath("b")).constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(a >= 0 && b >= 0);
    for (int i = 0; i < queueLimit / 2 + 100; ++i) {
        QCOMPARE(::write(a, "x", 1), 1);
        QCOMPARE(::write(b, "x", 1), 1);
    }
    ::close(a);
    ::close(b);
    const QString late = dir.filePath(QStringLiteral("late"));
    QVERIFY(QDir().mkdir(late));

    QTRY_VERIFY_WITH_TIMEOUT(watcher.watchedDirectories().contains(late), 5000);
    notifications.waitForQuiet();
    const qsizetype before = notifications.count();
    QVERIFY(before >= 1);
    // What was lost is unknown: the notification says everything changed.
    QVERIFY(std::any_of(notifications.changes().cbegin(), notifications.changes().cend(),
                        [](const FileChanges &changes) { return changes.everything; }));
    writeFile(late + QStringLiteral("/file"));
    QVERIFY(notifications.waitForCount(before + 1));
}

void tst_FileWatcher::stopBeforeStartAndTwiceDoesNothing()
{
    TempGCloudDir dir;
    const int instances = inotifyInstances();
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    watcher.stop();
    QVERIFY(!watcher.isWatching());

    QVERIFY(watcher.start());
    QCOMPARE(inotifyInstances(), instances + 1);
    writeFile(dir.filePath(QStringLiteral("first")));
    QVERIFY(notifications.waitForCount(1));
    // A change held back when the watch stops is not delivered afterwards.
    writeFile(dir.filePath(QStringLiteral("second")));
    QTest::qWait(20);
    watcher.stop();
    watcher.stop();
    QVERIFY(!watcher.isWatching());
    QCOMPARE(inotifyInstances(), instances);
    QCOMPARE(watcher.watchedDirectories(), QStringList());
    writeFile(dir.filePath(QStringLiteral("third")));
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 1);

    // Stopped, it can start again.
    QVERIFY(watcher.start());
    writeFile(dir.filePath(QStringLiteral("fourth")));
    QVERIFY(notifications.waitForCount(2));
}

void tst_FileWatcher::secondStartLeavesOneWatch()
{
    TempGCloudDir dir;
    const int instances = inotifyInstances();
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    QVERIFY(watcher.start());
    QVERIFY(watcher.start());
    QCOMPARE(inotifyInstances(), instances + 1);

    writeFile(dir.filePath(QStringLiteral("once")));
    QVERIFY(notifications.waitForCount(1));
    notifications.waitForQuiet();
    QCOMPARE(notifications.count(), 1);

    watcher.stop();
    QCOMPARE(inotifyInstances(), instances);
    writeFile(dir.filePath(QStringLiteral("after stop")));
    QTest::qWait(int(settle.count()));
    QCOMPARE(notifications.count(), 1);
}

void tst_FileWatcher::startFailsOnlyWithoutInotify()
{
    TempGCloudDir dir;
    FileWatcher watcher({dir.path()}, interval);
    Notifications notifications(watcher);
    {
        // No descriptor left for inotify.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit none = saved;
        none.rlim_cur = 0;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &none), 0);
        const bool started = watcher.start();
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
        QVERIFY(!started);
    }
    QVERIFY(!watcher.isWatching());
    writeFile(dir.filePath(QStringLiteral("unseen")));
    QTest::qWait(100);
    QCOMPARE(notifications.count(), 0);
    watcher.stop();

    // A directory that cannot be watched at all is no reason to fail.
    FileWatcher nowhere({QStringLiteral("/proc/1/no/such/dir")}, interval);
    QVERIFY(nowhere.start());
}

QTEST_GUILESS_MAIN(tst_FileWatcher)
#include "tst_FileWatcher.moc"
