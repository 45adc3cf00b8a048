/*
 * Runs the search for gcloud against real files and small shell scripts in temporary folders.
 * FakeMachine supplies a home, a root for the absolute install locations and a resolver bound to
 * both, so a test places files, calls resolve() and compares the path or the gcloudNotFound error.
 * The tests pin down precedence: a custom path first, then the login shell's PATH, then the fixed
 * locations, with start-up files and questions to the shell covering the case where those have
 * nothing. The steps are also tested directly through the static functions. The last test works
 * without FakeMachine, since it needs a real bash and a changed HOME.
 */
#include "CLI/GCloudPathResolver.h"
#include "CLI/TildeExpansion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Lets the startupLine table have a column whose value may be absent.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A failed QVERIFY2 returns from this helper only, which is why it returns void; the test is
// marked as failed, but its caller carries on.
void writeFile(const QString &path, const QByteArray &content, bool executable)
{
    // Creates the missing parent folders, so callers can name a path of any depth.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(content);
    // Closing comes before anything runs the file: it writes out the buffered content, and Linux
    // refuses to execute a file that is still open for writing.
    file.close();
    // The permissions are set outright, so the result does not depend on the umask of the process.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
}

// The default script prints nothing and succeeds, which is enough where a test only needs an
// executable file to exist.
void writeExecutable(const QString &path, const QByteArray &script = "#!/bin/sh\nexit 0\n")
{
    writeFile(path, script, true);
}

// Alive and not a zombie waiting to be reaped.
bool processIsRunning(qint64 pid)
{
    // The entry disappears once the process has been reaped, so a failed open means it is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = stat.readAll();
    // The process name stands in parentheses and may itself contain blanks or a ")", so the last
    // one is the reliable end. The state letter is two characters on: in "42 (sleep) S 1" the
    // bracket is at 9 and the S at 11.
    const qsizetype afterName = fields.lastIndexOf(')');
    return afterName >= 0 && fields.mid(afterName + 2, 1) != "Z";
}

} // namespace

// A fake home and a fake file-system root for the absolute install locations,
// so the real /usr/bin/gcloud of this machine never interferes.
class FakeMachine {
public:
    // Neither the home nor the root folder exists until a file is written into it, so a new
    // machine has no gcloud and no start-up files.
    QString home() const { return m_dir.filePath("home/u"); }
    QString root() const { return m_dir.filePath("root"); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // The fixed candidates with every absolute one moved under the fake root.
    QStringList candidates() const
    {
        QStringList mapped;
        // "/usr/bin/gcloud" becomes "<root>/usr/bin/gcloud". Entries starting with "~" stay as
        // they are, because the resolver expands them with the homeDirectory it is given.
        for (const QString &candidate : GCloudPathResolver::fixedCandidates())
            mapped << (candidate.startsWith('/') ? root() + candidate : candidate);
        return mapped;
    }

    // The default shell does not exist, so tests that do not care about the shell cannot get an
    // answer from one.
    GCloudPathResolver resolver(std::optional<QString> customPath = std::nullopt,
                                std::optional<QString> shell = QString("/nonexistent/shell")) const
    {
        // The empty loginPath stands for a login shell whose PATH has no folders, so the shell is
        // not asked for it. shellLookup relies on this: its log must hold the "which" attempts and
        // nothing else.
        return GCloudPathResolver(std::move(customPath), {.homeDirectory = home(),
                                                          .shell = shell,
                                                          .candidates = candidates(),
                                                          .loginPath = QStringList{}});
    }

private:
    // Removes the whole tree when the machine goes out of scope, so paths from it are of use only
    // while it lives.
    QTemporaryDir m_dir;
};

// Two tests change state of the whole process, the working directory and HOME, and put it back
// with scope guards. A new test that does the same needs a guard as well, since the slots share
// one process.
class tst_GCloudPathResolver : public QObject {
    Q_OBJECT
private slots:
    void tildeExpansion_data();
    void tildeExpansion();
    void fixedCandidatesIncludePackagePaths();
    void customPath();
    void relativePathsAreNeverRun();
    void candidateOrder_data();
    void candidateOrder();
    void startupLine_data();
    void startupLine();
    void startupFileScan();
    void shellLookup_data();
    void shellLookup();
    void hangingShellIsKilledAndTheLookupGoesOn();
    void theLoginShellsPathComesFirst();
};

void tst_GCloudPathResolver::tildeExpansion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expanded");
    QTest::newRow("tilde alone") << "~"
                                 << "/home/u";
    QTest::newRow("tilde slash") << "~/bin/gcloud"
                                 << "/home/u/bin/gcloud";
    // What follows the tilde is appended unchanged: "/home/u" and "//x" give "/home/u//x".
    QTest::newRow("double slash kept") << "~//x"
                                       << "/home/u//x";
    // Another user's home comes from the system, not from the home passed in, so this row expects
    // root's home to be /root on the machine running the test.
    QTest::newRow("another user's home") << "~root/bin"
                                         << "/root/bin";
    // A user that cannot be found leaves the path as it was instead of failing.
    QTest::newRow("unknown user unchanged") << "~no-such-user-corvel/x"
                                            << "~no-such-user-corvel/x";
    // Only a tilde at the very start is expanded.
    QTest::newRow("tilde inside unchanged") << "/a/~/b"
                                            << "/a/~/b";
    QTest::newRow("relative unchanged") << "bin/gcloud"
                                        << "bin/gcloud";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_GCloudPathResolver::tildeExpansion()
{
    QFETCH(QString, path);
    QFETCH(QString, expanded);
    // The home is an argument, so the HOME of the user running the tests has no influence.
    QCOMPARE(TildeExpansion::expand(path, "/home/u"), expanded);
}

void tst_GCloudPathResolver::fixedCandidatesIncludePackagePaths()
{
    // The order is part of the contract, as the first usable entry wins. A new install location
    // has to be added here at its exact rank.
    const QStringList expected = {
        "~/google-cloud-sdk/bin/gcloud",
        "~/Documents/google-cloud-sdk/bin/gcloud",
        "~/Downloads/google-cloud-sdk/bin/gcloud",
        "~/Desktop/google-cloud-sdk/bin/gcloud",
        "/usr/local/google-cloud-sdk/bin/gcloud",
        "/opt/google-cloud-sdk/bin/gcloud",
        "/opt/homebrew/bin/gcloud",
        "/opt/homebrew/share/google-cloud-sdk/bin/gcloud",
        "/usr/local/bin/gcloud",
        "/usr/local/Caskroom/google-cloud-sdk/latest/google-cloud-sdk/bin/gcloud",
        "/snap/google-cloud-cli/current/bin/gcloud",
        "/usr/bin/gcloud",
        "/usr/lib/google-cloud-sdk/bin/gcloud",
    };
    QCOMPARE(GCloudPathResolver::fixedCandidates(), expected);
    QCOMPARE(GCloudPathResolver::Environment::ofCurrentUser().candidates, expected);
}

void tst_GCloudPathResolver::customPath()
{
    FakeMachine machine;
    const QString custom = machine.path("custom/gcloud");
    writeExecutable(custom);
    writeExecutable(machine.root() + "/usr/local/bin/gcloud");

    // Both files are executable, so the custom path wins by rank and not for lack of another.
    QCOMPARE(machine.resolver(custom).resolve(), custom);
    // Failing custom paths are ignored: the fixed list is searched.
    const QString notExecutable = machine.path("plain/gcloud");
    writeFile(notExecutable, "#!/bin/sh\n", false);
    QCOMPARE(machine.resolver(notExecutable).resolve(), machine.root() + "/usr/local/bin/gcloud");
    // An empty custom path behaves like none at all.
    QCOMPARE(machine.resolver(QString("")).resolve(), machine.root() + "/usr/local/bin/gcloud");

    // A custom path is taken literally: "~" is not the home directory.
    writeExecutable(machine.home() + "/gcloud");
    QCOMPARE(machine.resolver(QString("~/gcloud")).resolve(),
             machine.root() + "/usr/local/bin/gcloud");
}

// Whatever the working directory holds, a relative path is never the answer:
// not as the custom path, not from a start-up file, not from the shell, and
// a shell named by a relative path is not started.
void tst_GCloudPathResolver::relativePathsAreNeverRun()
{
    FakeMachine machine;
    const QString previous = QDir::currentPath();
    // Moves into the folder with the planted files, so that each relative path below really would
    // lead to an executable if it were used.
    QVERIFY(QDir::setCurrent(machine.path("")));
    // Also runs when a failed comparison leaves the test early. Being declared after machine, it
    // runs before the temporary folder is removed, so the process does not stay in a deleted
    // directory.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    // Each planted script leaves a file named "ran" when executed, which the check further down
    // looks for.
    const QByteArray planted = "#!/bin/sh\ntouch '" + machine.path("ran").toUtf8() + "'\n";
    for (const char *relative :
         {"gcloud", "bin/gcloud", "~/gcloud", "rel/google-cloud-sdk/bin/gcloud", "fake-shell"})
        writeFile(machine.path(relative), planted, true);

    // The "~/gcloud" planted above lies in a folder literally named "~". No other step can find a
    // gcloud here, so refusing the custom path must end in gcloudNotFound.
    for (const QString &custom : QStringList{"gcloud", "./gcloud", "bin/gcloud", "~/gcloud"})
        QCOMPARE(machine.resolver(custom).resolve(), std::unexpected(AppError::gcloudNotFound()));
    // The line leads to a planted executable relative to the working directory, so the scan has to
    // refuse it for being relative, not for being missing.
    writeFile(machine.home() + "/.bashrc", "source 'rel/google-cloud-sdk/path.bash.inc'\n", false);
    QCOMPARE(GCloudPathResolver::scanStartupFiles(machine.home()), std::nullopt);
    // A shell whose answer is relative.
    const QString shell = machine.path("shell");
    // This shell has an absolute path and is started; it is the answer "bin/gcloud" that must be
    // refused, although that file exists and is executable.
    writeExecutable(shell, "#!/bin/sh\necho bin/gcloud\n");
    QCOMPARE(machine.resolver(std::nullopt, shell).resolve(),
             std::unexpected(AppError::gcloudNotFound()));
    // A shell given by a relative path would have created "ran" if it had been started.
    QCOMPARE(machine.resolver(std::nullopt, QString("fake-shell")).resolve(),
             std::unexpected(AppError::gcloudNotFound()));
    // The paths returned say nothing about what was executed on the way; this does.
    QVERIFY(!QFile::exists(machine.path("ran")));

    QVERIFY(GCloudPathResolver::isAbsolutePath("/usr/bin/gcloud"));
    // Qt itself counts paths starting with ":" as absolute, because they name embedded resources,
    // so QDir's own test would not be enough here.
    QVERIFY(!GCloudPathResolver::isAbsolutePath(":/gcloud"));
    // No trimming takes place: with a blank in front the path does not start at the root.
    QVERIFY(!GCloudPathResolver::isAbsolutePath(" /usr/bin/gcloud"));
    QVERIFY(!GCloudPathResolver::isAbsolutePath(""));
}

void tst_GCloudPathResolver::candidateOrder_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("presentNotExecutable");
    QTest::addColumn<QString>("winner");
    // Paths under "~" are in the fake home, absolute ones under the fake root.
    QTest::newRow("home SDK beats /usr/local/bin")
        << QStringList{"~/google-cloud-sdk/bin/gcloud", "/usr/local/bin/gcloud"} << QStringList{}
        << "~/google-cloud-sdk/bin/gcloud";
    // The files are listed in the opposite order of their rank, so the order of creation cannot
    // explain the winner.
    QTest::newRow("Desktop before /usr/local/google-cloud-sdk")
        << QStringList{"/usr/local/google-cloud-sdk/bin/gcloud",
                       "~/Desktop/google-cloud-sdk/bin/gcloud"}
        << QStringList{} << "~/Desktop/google-cloud-sdk/bin/gcloud";
    QTest::newRow("snap before the package path")
        << QStringList{"/usr/bin/gcloud", "/snap/google-cloud-cli/current/bin/gcloud"}
        << QStringList{} << "/snap/google-cloud-cli/current/bin/gcloud";
    QTest::newRow("package install: /usr/bin/gcloud first")
        << QStringList{"/usr/lib/google-cloud-sdk/bin/gcloud", "/usr/bin/gcloud"} << QStringList{}
        << "/usr/bin/gcloud";
    // With /usr/bin/gcloud absent, the last entry of the fixed list is still reached.
    QTest::newRow("package SDK directory alone")
        << QStringList{"/usr/lib/google-cloud-sdk/bin/gcloud"} << QStringList{}
        << "/usr/lib/google-cloud-sdk/bin/gcloud";
    // The home SDK ranks higher, but without the execute permission the search goes on to the next
    // candidate.
    QTest::newRow("a file that is not executable is passed over")
        << QStringList{"/opt/homebrew/bin/gcloud"} << QStringList{"~/google-cloud-sdk/bin/gcloud"}
        << "/opt/homebrew/bin/gcloud";
}

void tst_GCloudPathResolver::candidateOrder()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, presentNotExecutable);
    QFETCH(QString, winner);
    FakeMachine machine;
    // Turns the notation of the table into real paths: "~/x" goes to the fake home and
    // "/usr/bin/gcloud" under the fake root.
    const auto place = [&](const QString &candidate) {
        return candidate.startsWith('~') ? TildeExpansion::expand(candidate, machine.home())
                                         : machine.root() + candidate;
    };
    for (const QString &candidate : present)
        writeExecutable(place(candidate));
    for (const QString &candidate : presentNotExecutable)
        writeFile(place(candidate), "#!/bin/sh\n", false);
    // A directory with the right name and permissions is not an executable file.
    QDir().mkpath(machine.root() + "/opt/google-cloud-sdk/bin/gcloud");

    // The directory just made ranks above the Homebrew, snap and package paths, so the rows won by
    // those would fail if a directory were accepted.
    QCOMPARE(machine.resolver().resolve(), place(winner));
}

void tst_GCloudPathResolver::startupLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<QString>>("path");
    // Takes the line as a QString, so a NUL inside it reaches the table instead of ending the
    // text.
    const auto row = [](const char *name, const QString &line, std::optional<QString> path) {
        QTest::newRow(name) << line << path;
    };
    // The text before the first "google-cloud-sdk/path." is cut after its last single quote,
    // leaving "/Users/u/". "/google-cloud-sdk/bin/gcloud" is then appended, hence the double slash
    // in the expected paths.
    row("installer line with single quotes",
        "if [ -f '/Users/u/google-cloud-sdk/path.zsh.inc' ]; then . "
        "'/Users/u/google-cloud-sdk/path.zsh.inc'; fi",
        "/Users/u//google-cloud-sdk/bin/gcloud");
    // Variables are left alone, so the result starts with "$HOME" and is not an absolute path.
    row("double quotes, $HOME not expanded", R"(source "$HOME/sdk/google-cloud-sdk/path.bash.inc")",
        "$HOME/sdk//google-cloud-sdk/bin/gcloud");
    // Without quotes the directory starts after the last blank; here that is "~/", which is
    // expanded with the home passed in.
    row("tilde after the last blank", "source ~/google-cloud-sdk/path.zsh.inc",
        "/Users/u//google-cloud-sdk/bin/gcloud");
    // With nothing to mark where the directory starts, there is no result, even though the line is
    // itself a path.
    row("no quote, no blank", "/opt/google-cloud-sdk/path.zsh.inc", std::nullopt);
    row("first of two occurrences",
        "source /a/google-cloud-sdk/path.zsh.inc; source /b/google-cloud-sdk/path.bash.inc",
        "/a//google-cloud-sdk/bin/gcloud");
    // Nothing lies between the quote and the marker, so the quote gives no directory. The text
    // after the blank is used instead, and that is the quote character itself.
    row("quote right before the marker falls back to the blank",
        "source 'google-cloud-sdk/path.zsh.inc'", "'/google-cloud-sdk/bin/gcloud");
    // Single quotes are looked at first: the last one closes 'a', so the rest, with its blank and
    // double quote, is taken as the directory.
    row("single quote wins over a later double quote",
        R"(x='a' "/d/google-cloud-sdk/path.bash.inc")", R"( "/d//google-cloud-sdk/bin/gcloud)");
    // Trimming removes the tab and the no-break space after "/x/". The blank after "source" then
    // marks the start and "/x/" remains.
    row("prefix trimmed of tabs and no-break spaces",
        QString("\t source /x/\t") + QChar(0x00A0) + "google-cloud-sdk/path.zsh.inc",
        "/x//google-cloud-sdk/bin/gcloud");
    // Trimming the text before the marker leaves "source" with no blank in it, so there is no
    // directory.
    row("blank only at the end of the prefix", "source google-cloud-sdk/path.zsh.inc",
        std::nullopt);
    row("a tab is not a blank", "source\t/x/google-cloud-sdk/path.zsh.inc", std::nullopt);
    row("marker is case-sensitive", "source /x/Google-Cloud-SDK/path.zsh.inc", std::nullopt);
    // The SDK folder alone is not enough; "path." has to follow it.
    row("no marker", "export PATH=/x/google-cloud-sdk/bin:$PATH", std::nullopt);
    // Found by fuzzing: the NUL ended the user name, so this became root's home.
    row("a NUL ends no user name", QStringLiteral("'~root\0google-cloud-sdk/path."),
        QStringLiteral("~root\0/google-cloud-sdk/bin/gcloud"));
}

void tst_GCloudPathResolver::startupLine()
{
    QFETCH(QString, line);
    QFETCH(std::optional<QString>, path);
    QCOMPARE(GCloudPathResolver::pathFromStartupLine(line, "/Users/u"), path);
}

void tst_GCloudPathResolver::startupFileScan()
{
    FakeMachine machine;
    const QString home = machine.home();
    // Creates the file under its normal path but returns the spelling with the double slash, which
    // is how the scan builds it from a start-up line. Both name the same file.
    const auto installedAt = [&](const QString &parent) {
        const QString gcloud = home + "/" + parent + "/google-cloud-sdk/bin/gcloud";
        writeExecutable(gcloud);
        return home + "/" + parent + "//google-cloud-sdk/bin/gcloud";
    };
    const auto sourceLine = [&](const QString &parent) {
        return ("source '" + home + "/" + parent + "/google-cloud-sdk/path.bash.inc'").toUtf8();
    };
    // Not even the home folder exists yet; unreadable start-up files are no error, just no result.
    QCOMPARE(GCloudPathResolver::scanStartupFiles(home), std::nullopt);

    // The last file; a line naming a directory without gcloud is passed over.
    const QString inProfile = installedAt("profile-sdk");
    writeFile(home + "/.profile", sourceLine("missing") + "\n" + sourceLine("profile-sdk") + "\n",
              false);
    QCOMPARE(GCloudPathResolver::scanStartupFiles(home), inProfile);

    // An earlier file wins; Windows line endings do not matter.
    const QString inBashrc = installedAt("bashrc-sdk");
    // Files from the earlier steps stay in place, so each step adds a start-up file and checks its
    // rank against those already there.
    writeFile(home + "/.bashrc", "# sdk\r\n" + sourceLine("bashrc-sdk") + "\r\n", false);
    QCOMPARE(GCloudPathResolver::scanStartupFiles(home), inBashrc);

    // A file that is not UTF-8 is skipped whole.
    installedAt("zprofile-sdk");
    writeFile(home + "/.zprofile", sourceLine("zprofile-sdk") + "\n# caf\xe9\n", false);
    QCOMPARE(GCloudPathResolver::scanStartupFiles(home), inBashrc);

    // Any Unicode line separator ends a line; without the split, the quote in
    // the comment would decide where the directory starts.
    const QString inZshrc = installedAt("zshrc-sdk");
    // The source line ends the file without a newline and still has to be read.
    writeFile(home + "/.zshrc",
              "# it's here" + QString(QChar(0x2028)).toUtf8() + sourceLine("zshrc-sdk"), false);
    QCOMPARE(GCloudPathResolver::scanStartupFiles(home), inZshrc);

    // resolve() reaches the scan when no fixed location has gcloud.
    QCOMPARE(machine.resolver().resolve(), inZshrc);
}

void tst_GCloudPathResolver::shellLookup_data()
{
    QTest::addColumn<QByteArray>("shellScript");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("attempts");
    // In the scripts, GCLOUD is replaced by an executable gcloud's path.
    const QStringList all = {"-i -c which gcloud", "-l -i -c which gcloud", "-l -c which gcloud"};
    // all.mid(0, 1) holds just the first attempt: once the shell gives a usable path, it is not
    // asked again.
    QTest::newRow("path and newline accepted")
        << QByteArray("printf 'GCLOUD\\n'") << true << all.mid(0, 1);
    QTest::newRow("surrounding blank lines trimmed")
        << QByteArray("printf '\\n  GCLOUD \\n\\n'") << true << all.mid(0, 1);
    // The output is taken as one path after trimming, not searched line by line, so a greeting
    // spoils it each time and all three attempts are made.
    QTest::newRow("a greeting line fails every attempt")
        << QByteArray("printf 'Welcome back\\nGCLOUD\\n'") << false << all;
    // The first attempt prints the right path but exits with 1, and the second names a file that
    // exists but cannot be executed. The third succeeds, without a newline at the end.
    QTest::newRow("non-zero exit, then not executable, then found")
        << QByteArray("case \"$1 $2\" in\n"
                      "'-i -c') printf 'GCLOUD\\n'; exit 1;;\n"
                      "'-l -i') printf '/etc/passwd\\n';;\n"
                      "*) printf 'GCLOUD';;\n"
                      "esac")
        << true << all;
    // The first attempt gets "-i" as its first argument and exits with no output. The other two
    // print the path followed by the byte 0xff, which cannot occur in UTF-8.
    QTest::newRow("empty output and invalid UTF-8 fail")
        << QByteArray("if [ \"$1\" = -i ]; then exit 0; fi; printf 'GCLOUD\\xff'") << false << all;
}

void tst_GCloudPathResolver::shellLookup()
{
    QFETCH(QByteArray, shellScript);
    QFETCH(bool, found);
    QFETCH(QStringList, attempts);
    FakeMachine machine;
    // This folder is not among the candidates, so the shell's answer is the only way to find the
    // file.
    const QString gcloud = machine.path("elsewhere/bin/gcloud");
    writeExecutable(gcloud);
    const QString log = machine.path("shell.log");
    const QString shell = machine.path("fake-shell");
    // The arguments are logged before the row's script runs, so an attempt is recorded even if the
    // script exits early. replace() changes the test's own copy of the script.
    writeExecutable(shell, "#!/bin/bash\necho \"$*\" >> '" + log.toUtf8() + "'\n" +
                               shellScript.replace("GCLOUD", gcloud.toUtf8()) + "\n");

    const auto resolved = machine.resolver(std::nullopt, shell).resolve();
    if (found)
        QCOMPARE(resolved, gcloud);
    else
        QCOMPARE(resolved, std::unexpected(AppError::gcloudNotFound()));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // Compares number and order of the attempts; the empty part after the last newline is dropped.
    QCOMPARE(QString::fromUtf8(logFile.readAll()).split('\n', Qt::SkipEmptyParts), attempts);

    // A shell that cannot be started (even the empty name) is a failed attempt.
    QCOMPARE(machine.resolver(std::nullopt, QString("")).resolve(),
             std::unexpected(AppError::gcloudNotFound()));
}

void tst_GCloudPathResolver::hangingShellIsKilledAndTheLookupGoesOn()
{
    FakeMachine machine;
    const QString gcloud = machine.path("elsewhere/bin/gcloud");
    writeExecutable(gcloud);
    // Each hanging attempt adds one line: the shell's own process ID and that of its sleeping
    // child.
    const QString pids = machine.path("pids");
    const QString shell = machine.path("hanging-shell");
    // The first two attempts hang in a start-up file (a child that never
    // returns); the third answers.
    writeExecutable(shell, "#!/bin/bash\n"
                           "if [ \"$1\" = -i ] || [ \"$2\" = -i ]; then\n"
                           "  sleep 1000 &\n"
                           "  echo \"$$ $!\" >> '" +
                               pids.toUtf8() +
                               "'\n"
                               "  wait\n"
                               "fi\n"
                               "echo '" +
                               gcloud.toUtf8() + "'\n");

    QElapsedTimer timer;
    timer.start();
    const auto resolved = machine.resolver(std::nullopt, shell).resolve();
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(resolved, gcloud);
    // Two attempts must run into the timeout, with 100 ms of tolerance for timers. With a timeout
    // of 5000 ms, say, the allowed range would be 9900 up to just under 15000 ms.
    QVERIFY2(elapsed >= 2 * GCloudPathResolver::shellTimeout.count() - 100,
             qPrintable(QString::number(elapsed)));
    // Reaching a third timeout would mean that the attempt that answers was held up too.
    QVERIFY2(elapsed < 3 * GCloudPathResolver::shellTimeout.count(),
             qPrintable(QString::number(elapsed)));

    // Each hanging shell was killed together with what it had started.
    QFile pidFile(pids);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const QStringList started =
        QString::fromUtf8(pidFile.readAll()).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    // Two hanging attempts with two IDs each. The count also keeps the loop below from passing on
    // an empty list.
    QCOMPARE(started.size(), 4);
    // Ending and reaping the processes takes a moment, so the check is repeated for a while
    // instead of being made once.
    for (const QString &pid : started)
        QTRY_VERIFY2(!processIsRunning(pid.toLongLong()), qPrintable(pid));
}

// ~/bin/gcloud first on the login shell's PATH (Debian's ~/.profile puts
// ~/bin there) is the one a terminal runs, so it is the one the tray runs,
// though /usr/bin/gcloud is a fixed location; a custom path still wins, and
// a changed one applies to the next call.
void tst_GCloudPathResolver::theLoginShellsPathComesFirst()
{
    if (!QFileInfo(QStringLiteral("/bin/bash")).isExecutable())
        QSKIP("needs bash");
    QTemporaryDir home;
    // A bash login shell reads ~/.profile when there is no ~/.bash_profile or ~/.bash_login, and
    // this home has neither.
    writeFile(home.filePath(".profile"), "PATH=\"$HOME/bin:$PATH\"\n", false);
    const QString own = home.filePath("bin/gcloud");
    writeExecutable(own);
    const QString fixed = home.filePath("usr/bin/gcloud");
    writeExecutable(fixed);
    const QByteArray realHome = qgetenv("HOME");
    // The bash started by the resolver inherits HOME from this process and finds the .profile
    // through it; passing homeDirectory alone would not reach the shell.
    qputenv("HOME", home.path().toUtf8());
    // Declared after home, so HOME is put back before the temporary folder is deleted, also when a
    // comparison fails.
    auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });

    // value(0) gives an empty string if the shell returned no folders, so the comparison fails
    // cleanly instead of reading past the list.
    QCOMPARE(GCloudPathResolver::askLoginShellForPath(QStringLiteral("/bin/bash")).value(0),
             home.filePath("bin"));
    // loginPath is left out here, unlike in FakeMachine, so the resolver has to ask the shell. The
    // single candidate keeps the machine's real install locations out of the fixed list.
    GCloudPathResolver resolver(std::nullopt, {.homeDirectory = home.path(),
                                               .shell = QStringLiteral("/bin/bash"),
                                               .candidates = {fixed}});
    QCOMPARE(resolver.resolve(), own);
    const QString custom = home.filePath("custom/gcloud");
    writeExecutable(custom);
    // The same resolver is used throughout, so an answer kept from the previous call would show up
    // here.
    resolver.setCustomPath(custom);
    QCOMPARE(resolver.resolve(), custom);
    resolver.setCustomPath(std::nullopt);
    QCOMPARE(resolver.resolve(), own);
    // Without ~/bin/gcloud: the next gcloud on the login shell's PATH, else
    // the fixed location as before.
    QFile::remove(own);
    // The expected path is worked out at run time: the login shell's PATH also holds the real
    // folders of this machine, and one of them may have a gcloud that comes before the fixed
    // location.
    QString next = fixed;
    for (const QString &folder : GCloudPathResolver::askLoginShellForPath("/bin/bash")) {
        if (GCloudPathResolver::isExecutableFile(folder + "/gcloud")) {
            next = folder + "/gcloud";
            // The first folder on the PATH that has one wins, as it does in a terminal.
            break;
        }
    }
    QCOMPARE(resolver.resolve(), next);
}

QTEST_GUILESS_MAIN(tst_GCloudPathResolver)
#include "tst_GCloudPathResolver.moc"
