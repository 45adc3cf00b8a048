// Where the lock and the socket may live: the runtime directory when it is
// the user's alone, else a private directory under the user's cache, and
// what is refused on the way.
#include "GCloudStateManager/RuntimeDirectory.h"
#include "support/OtherLocalUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reads the entry itself, so a link would show its own mode and not its target's. A path
// that cannot be read gives 0, which no caller expects, so the comparison fails instead of passing
// by accident.
mode_t modeOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
    // directory stored as 040700 comes back as 0700.
    return status.st_mode & 07777;
}

// An explicit chmod gives the exact mode, whatever the umask made of the mkdir before it. A failed
// QVERIFY marks the test as failed but returns only from this helper, so the caller still runs on.
void setMode(const QString &path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

} // namespace

// One temporary directory serves all the tests and init() empties only its "cache" part. Whatever
// else a test creates there stays for the next ones, so those names must not clash: mkdir fails on
// a directory that already exists.
class tst_RuntimeDirectory : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    RuntimeDirectory::Environment environment(std::optional<QString> runtime) const
    {
        return {.xdgRuntimeDirectory = std::move(runtime),
                .cacheDirectory = m_dir.filePath("cache"),
                .hostName = QStringLiteral("box")};
    }
    // Must follow from environment(): the cache directory, then "corvel", then "runtime-" and the
    // host name "box".
    QString fallback() const { return m_dir.filePath("cache/corvel/runtime-box"); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.filePath("cache")).removeRecursively();
    }

    void aPrivateRuntimeDirectoryIsUsedAsItIs()
    {
        const QString runtime = m_dir.filePath("runtime");
        QVERIFY(QDir().mkdir(runtime));
        setMode(runtime, 0700);
        QCOMPARE(RuntimeDirectory::locate(environment(runtime)), runtime);
        QVERIFY(!QFileInfo::exists(fallback()));
    }

    void anUnusableRuntimeDirectoryFallsBackToAPrivateOneUnderTheCache_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("unset") << "unset";
        QTest::newRow("missing") << "missing";
        QTest::newRow("open to others") << "open";
        QTest::newRow("a link to a private directory") << "link";
        QTest::newRow("relative") << "relative";
    }

    void anUnusableRuntimeDirectoryFallsBackToAPrivateOneUnderTheCache()
    {
        QFETCH(QString, kind);
        const QString runtime = m_dir.filePath("runtime-" + kind);
        // The "missing" row has no branch below: its path is passed on but never created.
        std::optional<QString> given = runtime;
        if (kind == u"unset")
            given.reset();
        if (kind == u"open") {
            QVERIFY(QDir().mkdir(runtime));
            setMode(runtime, 0755);
        }
        if (kind == u"link") {
            const QString target = m_dir.filePath("private-target");
            QVERIFY(QDir().mkpath(target));
            // The target has the right mode, so the link is the only reason to refuse this row.
            setMode(target, 0700);
            QVERIFY(QFile::link(target, runtime));
        }
        if (kind == u"relative")
            given = QStringLiteral("run/user");

        QCOMPARE(RuntimeDirectory::locate(environment(given)), fallback());
        QCOMPARE(modeOf(fallback()), mode_t(0700));
        // The runtime directory is the system's: it is not changed.
        if (kind == u"open")
            QCOMPARE(modeOf(runtime), mode_t(0755));
    }

    void theUsersOwnFallbackIsNarrowedAndAnythingElseInItsPlaceRefused()
    {
        QVERIFY(QDir().mkpath(fallback()));
        // Open to the group for writing and to others for reading, so there is something to narrow
        // to 0700.
        setMode(fallback(), 0775);
        QCOMPARE(RuntimeDirectory::locate(environment(std::nullopt)), fallback());
        QCOMPARE(modeOf(fallback()), mode_t(0700));

        // A link, even to a directory of the user's, is not taken.
        QVERIFY(QDir(fallback()).removeRecursively());
        const QString target = m_dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(target));
        setMode(target, 0700);
        QVERIFY(QFile::link(target, fallback()));
        const auto linked = RuntimeDirectory::locate(environment(std::nullopt));
        QVERIFY(!linked);
        QCOMPARE(linked.error().errorDescription(),
                 fallback() + " is not a directory (a link or a file is in its place)");

        // This removes the link and leaves its target, which frees the name for a plain file.
        QVERIFY(QFile::remove(fallback()));
        QFile file(fallback());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!RuntimeDirectory::locate(environment(std::nullopt)));
    }

    void hostNamesMakeSafeFileNames()
    {
        RuntimeDirectory::Environment odd = environment(std::nullopt);
        // Slashes and the space become "_" and the dots stay: "../a/b c" gives ".._a_b_c". Behind
        // "runtime-" the two dots are part of a longer name and no longer lead to the parent
        // directory.
        odd.hostName = QStringLiteral("../a/b c");
        QCOMPARE(RuntimeDirectory::locate(odd), m_dir.filePath("cache/corvel/runtime-.._a_b_c"));
    }

    void aFallbackPreparedByAnotherUserIsRefused()
    {
        OtherLocalUser other;
        SKIP_WITHOUT_OTHER_USER(other);
        // The cache directory lies in a place they can write to (a home
        // opened up by mistake, say), and they were there first.
        QVERIFY(QDir().mkpath(m_dir.filePath("cache")));
        // QTemporaryDir creates its directory with 0700, which the other user could not pass
        // through.
        setMode(m_dir.path(), 0755);
        setMode(m_dir.filePath("cache"), 01777);
        // With 0700 on the last directory, its owner is the only thing wrong with it.
        QCOMPARE(other.run(QStringLiteral("mkdir -m 0700 -p '%1'").arg(fallback())), 0);

        const auto refused = RuntimeDirectory::locate(environment(std::nullopt));
        // Narrowed again before the checks, because a failing QVERIFY leaves the test at once.
        setMode(m_dir.path(), 0700);
        QVERIFY(!refused);
        QCOMPARE(refused.error().errorDescription(),
                 QStringLiteral("%1 belongs to another user (uid %2); Corvel keeps its lock and "
                                "socket only in a directory of your own")
                     .arg(fallback())
                     .arg(other.uid()));
        // As their runtime directory would be.
        QCOMPARE(RuntimeDirectory::check(fallback()).error(), refused.error());
    }
};

QTEST_GUILESS_MAIN(tst_RuntimeDirectory)
#include "tst_RuntimeDirectory.moc"
