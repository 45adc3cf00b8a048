/*
 * Checks on real files how a PromptStamp dates, protects and tidies up the stamp at the path it is
 * given. Constructing one fixes the time and mark() writes it to the file, so the tests build the
 * object and mark it as separate steps where the date matters. Helpers read file times and the
 * clock as seconds, to be compared as plain numbers. Each test works in a temporary directory of
 * its own, while the last one also sets environment variables, which belong to the whole process.
 */
#include "Commands/PromptStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat() reads a link's own time instead of its target's. A missing file gives a zero time, which
// is 1970 and falls far below the lower bound the dating test sets.
timespec modificationTime(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return info.st_mtim;
}

double seconds(timespec time)
{
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The real-time clock counts from the same epoch as file times, so the two can be subtracted.
double now()
{
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return seconds(time);
}

} // namespace

class tst_PromptStamp : public QObject {
    Q_OBJECT
private slots:
    void datesTheStampBeforeTheRead();
    void makesItsDirectoryPrivate();
    void leavesForeignPlacesAlone();
    void removesTheStampsOfShellsThatHaveExited();
    void directoryFollowsTheRuntimeDirectory();
};

void tst_PromptStamp::datesTheStampBeforeTheRead()
{
    QTemporaryDir root;
    const QString stamp = root.filePath("corvel/prompt-1");
    // Taken before the object is built, which makes it the latest date the stamp may bear.
    const double before = now();
    const PromptStamp mark(stamp);
    QTest::qWait(200);
    mark.mark();
    const double dated = seconds(modificationTime(stamp));
    // Dated at the start of the read less the margin: a file written during
    // the 200 ms the "read" took is newer than the stamp.
    QVERIFY(dated <= before);
    // The other end of the range: the margin, given in milliseconds, with 50 ms of tolerance on
    // top.
    QVERIFY(dated >= before - PromptStamp::marginMs / 1000.0 - 0.05);
    // A stamp dated when mark() ran would fail here, as that was after the 200 ms wait.
    QVERIFY(dated < now() - 0.2);

    // Marking again moves it forward.
    const PromptStamp later(stamp);
    later.mark();
    // The second object was built at least 200 ms after the first and has the same margin taken
    // off, so 0.15 leaves 50 ms of tolerance.
    QVERIFY(seconds(modificationTime(stamp)) > dated + 0.15);
}

void tst_PromptStamp::makesItsDirectoryPrivate()
{
    QTemporaryDir root;
    const QString directory = root.filePath("corvel");
    // The directory does not exist yet, so mark() has to create it along with the stamp.
    PromptStamp(directory + "/prompt-1").mark();
    QVERIFY(QFileInfo::exists(directory + "/prompt-1"));
    QCOMPARE(QFileInfo(directory).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(QFileInfo(directory + "/prompt-1").permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
}

void tst_PromptStamp::leavesForeignPlacesAlone()
{
    QTemporaryDir root;
    // Another user's directory (made so where the test may change owners).
    if (::geteuid() == 0) {
        const QString foreign = root.filePath("foreign");
        QVERIFY(QDir().mkpath(foreign));
        // Only root may give a directory away, so this part is skipped for other users.
        QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
        PromptStamp(foreign + "/prompt-1").mark();
        QVERIFY(!QFileInfo::exists(foreign + "/prompt-1"));
    }

    // A link in place of the directory, or of the stamp, is not followed.
    const QString elsewhere = root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // Made private so that the link is the only reason left to refuse it.
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::link(elsewhere, root.filePath("linked")));
    PromptStamp(root.filePath("linked/prompt-1")).mark();
    QVERIFY(!QFileInfo::exists(elsewhere + "/prompt-1"));

    const QString victim = root.filePath("victim");
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const timespec untouched = modificationTime(victim);
    QTest::qWait(20);
    // Here the directory is acceptable and the stamp itself is the link, the opposite of the case
    // above.
    QVERIFY(QFile::link(victim, elsewhere + "/prompt-2"));
    PromptStamp(elsewhere + "/prompt-2").mark();
    QCOMPARE(seconds(modificationTime(victim)), seconds(untouched));
}

void tst_PromptStamp::removesTheStampsOfShellsThatHaveExited()
{
    QTemporaryDir root;
    const QString directory = root.filePath("corvel");
    // Makes the directory and a stamp for a process certain to be running: this one.
    PromptStamp(directory + "/prompt-" + QString::number(::getpid())).mark();
    // A process id no process has: the shell that made this has gone.
    const QString gone = directory + "/prompt-" + QString::number(std::numeric_limits<int>::max());
    QFile file(gone);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Not named like a stamp, so the tidying must leave it.
    const QString other = directory + "/notes";
    QFile unrelated(other);
    QVERIFY(unrelated.open(QIODevice::WriteOnly));
    unrelated.close();

    // Only a new shell's first stamp looks.
    PromptStamp(directory + "/prompt-" + QString::number(::getpid())).mark();
    // The stamp marked just above already existed, so no tidying took place.
    QVERIFY(QFileInfo::exists(gone));
    PromptStamp(directory + "/prompt-1").mark();
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo::exists(directory + "/prompt-" + QString::number(::getpid())));
    QVERIFY(QFileInfo::exists(directory + "/prompt-1")); // process 1 always runs
    QVERIFY(QFileInfo::exists(other));
}

void tst_PromptStamp::directoryFollowsTheRuntimeDirectory()
{
    QTemporaryDir root;
    const QString runtime = root.filePath("runtime");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    QCOMPARE(PromptStamp::directory().value(), runtime + "/corvel-prompt");
    // One that others may enter is not used; Corvel's own fallback is.
    QFile::setPermissions(runtime, QFile::permissions(runtime) | QFile::ExeOther);
    // directory() reads the environment on each call, so the fallback is pointed into the
    // temporary directory before asking again.
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toUtf8());
    QVERIFY(PromptStamp::directory().value().startsWith(root.filePath("cache/corvel/runtime-")));
    // Both variables name places that vanish with this test's temporary directory.
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
}

QTEST_GUILESS_MAIN(tst_PromptStamp)
#include "tst_PromptStamp.moc"
