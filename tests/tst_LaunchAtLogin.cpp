/*
 * Tests how the program is registered to start at login, using real files in temporary XDG
 * folders. init() points the environment at two new folders before each test, the tests then write
 * desktop files or call setEnabled(), and what ends up on disk is read back and compared. Because
 * paths come from the environment, a test that changes a variable has to restore it before its
 * first check that can fail. Two static functions that only transform text, autostartEntry() and
 * quotedExecArgument(), are checked from tables of input and expected output. Where
 * desktop-file-validate is installed, it also judges the written entries.
 */
#include "Desktop/LaunchAtLogin.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <memory>

namespace {

// A file that cannot be opened reads as an empty text, so a missing file shows up as a failed
// comparison in the caller.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, so tests can name paths in folders that do not exist yet.
// QVERIFY returns from this helper only: the test is marked as failed, but its next line still
// runs.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// desktop-file-validate's verdict: exit 0 and no error lines (hints are fine).
// Empty when the file is valid, else what the validator said.
QString validationProblems(const QString &path)
{
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the program could not be started, which is why the callers look for the
    // executable first.
    if (!validator.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not finish");
    // Both streams are joined, so an "error:" line counts whichever of them it was printed to.
    const QString output =
        QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
    if (validator.exitCode() != 0 || output.contains(QStringLiteral("error:")))
        return output;
    // Callers compare with an empty QString, so a failing check prints the validator's own words.
    return {};
}

} // namespace

class tst_LaunchAtLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entryPathFollowsXdgConfigHome();
    void enableWritesTheInstalledDesktopFileAndDisableRemovesIt();
    void uninstalledProgramRunsByItsAbsolutePath();
    void entrySwitchedOffInPlaceCountsAsDisabled();
    void oldEntryKeepsWorkingUntilReplaced();
    void unwritableDirectoryIsOneClearError();
    void shortWriteLeavesNoEntry();
    void shippedDesktopFileIsValid();
    void autostartEntry_data();
    void autostartEntry();
    void quotedExecArgument_data();
    void quotedExecArgument();

private:
    // Fresh for every test function.
    std::unique_ptr<QTemporaryDir> m_configDir;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    QDir m_config;
    QDir m_data;
    // Built once for the whole run, before init() first sets the environment. The tests therefore
    // rely on paths being looked up at each call and not kept from construction.
    LaunchAtLogin m_launchAtLogin;
};

// Neither data folder is created here, so a search for an installed desktop file comes up empty
// until a test writes one.
void tst_LaunchAtLogin::init()
{
    m_configDir = std::make_unique<QTemporaryDir>();
    m_dataDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_configDir->isValid() && m_dataDir->isValid());
    m_config.setPath(m_configDir->path());
    m_data.setPath(m_dataDir->path());
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // No installed desktop file anywhere unless a test puts one there.
    qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("home")).toUtf8());
    // Set and not just cleared: without this variable the XDG default is the machine's own
    // /usr/local/share and /usr/share, where a really installed copy could be found.
    qputenv("XDG_DATA_DIRS", m_data.filePath(QStringLiteral("system")).toUtf8());
}

void tst_LaunchAtLogin::cleanup()
{
    // Destroying a QTemporaryDir deletes its folder, so no entry written by one test is seen by
    // the next.
    m_configDir.reset();
    m_dataDir.reset();
}

void tst_LaunchAtLogin::entryPathFollowsXdgConfigHome()
{
    QCOMPARE(LaunchAtLogin::entryPath(),
             m_config.path() + "/autostart/com.tarnwick.Corvel.desktop");

    // HOME is not set by init(), so its value is kept here and put back below.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CONFIG_HOME", "relative/config");
    // The results are only collected while the environment is changed. A failing QCOMPARE returns
    // at once and would leave the false HOME in place for the tests that follow.
    const QString relativeIgnored = LaunchAtLogin::entryPath();
    qunsetenv("XDG_CONFIG_HOME");
    const QString unset = LaunchAtLogin::entryPath();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());

    // The XDG rules call a relative path invalid, so "relative/config" must give the same fallback
    // under HOME as an unset variable.
    QCOMPARE(relativeIgnored,
             QStringLiteral("/home/someone/.config/autostart/com.tarnwick.Corvel.desktop"));
    QCOMPARE(unset, QStringLiteral("/home/someone/.config/autostart/com.tarnwick.Corvel.desktop"));
}

void tst_LaunchAtLogin::enableWritesTheInstalledDesktopFileAndDisableRemovesIt()
{
    QVERIFY(m_launchAtLogin.isSupported());
    // "system" is the folder XDG_DATA_DIRS names, and desktop files are searched for in its
    // "applications" subfolder.
    const QString installed =
        m_data.filePath(QStringLiteral("system/applications/com.tarnwick.Corvel.desktop"));
    writeFile(installed,
              readAll(CORVEL_SOURCE_DIR "/resources/" CORVEL_APP_ID ".desktop").toUtf8());
    QVERIFY(!m_launchAtLogin.isEnabled());

    QVERIFY(m_launchAtLogin.setEnabled(true).has_value());
    QVERIFY(m_launchAtLogin.isEnabled());
    const QString entry = readAll(LaunchAtLogin::entryPath());
    QCOMPARE(entry, LaunchAtLogin::autostartEntry(readAll(installed)));
    // The newlines on both sides make this match a whole line. An installed program keeps its
    // plain command name; compare uninstalledProgramRunsByItsAbsolutePath().
    QVERIFY(entry.contains(QStringLiteral("\nExec=corvel\n")));
    QVERIFY(entry.contains(QStringLiteral("\nX-GNOME-Autostart-enabled=true\n")));
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        qWarning("desktop-file-validate is not installed: the entry's syntax is not checked");
    else
        QCOMPARE(validationProblems(LaunchAtLogin::entryPath()), QString());

    // Enabling twice keeps one entry; disabling removes it, and again is harmless.
    QVERIFY(m_launchAtLogin.setEnabled(true).has_value());
    QVERIFY(m_launchAtLogin.setEnabled(false).has_value());
    QVERIFY(!QFile::exists(LaunchAtLogin::entryPath()));
    QVERIFY(!m_launchAtLogin.isEnabled());
    QVERIFY(m_launchAtLogin.setEnabled(false).has_value());
}

void tst_LaunchAtLogin::uninstalledProgramRunsByItsAbsolutePath()
{
    // The built-in entry is the shipped one, run by this executable's path.
    const QString entry = LaunchAtLogin::sourceDesktopEntry();
    QString shipped = readAll(CORVEL_SOURCE_DIR "/resources/" CORVEL_APP_ID ".desktop");
    // The expected text is the shipped file with one line exchanged, so any other difference in
    // the built-in entry fails the comparison.
    shipped.replace(
        QStringLiteral("\nExec=corvel\n"),
        "\nExec=" + LaunchAtLogin::quotedExecArgument(QCoreApplication::applicationFilePath()) +
            "\n");
    QCOMPARE(entry, shipped);

    // A file under the name that is not a launchable entry is passed over.
    writeFile(m_data.filePath(QStringLiteral("home/applications/com.tarnwick.Corvel.desktop")),
              "garbage\n");
    // The "home" folder holds the garbage and "system" has no entry at all, so the search must end
    // at the built-in entry again.
    QCOMPARE(LaunchAtLogin::sourceDesktopEntry(), entry);

    QVERIFY(m_launchAtLogin.setEnabled(true).has_value());
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QCOMPARE(validationProblems(LaunchAtLogin::entryPath()), QString());
}

void tst_LaunchAtLogin::entrySwitchedOffInPlaceCountsAsDisabled()
{
    const QString path = LaunchAtLogin::entryPath();
    // Either key is enough to switch an entry off, so each is tried alone: Hidden here, the GNOME
    // key next.
    writeFile(path, "[Desktop Entry]\nType=Application\nExec=corvel\nHidden=true\n");
    QVERIFY(!m_launchAtLogin.isEnabled());
    writeFile(path, "[Desktop Entry]\nType=Application\nExec=corvel\n"
                    "X-GNOME-Autostart-enabled=false\n");
    QVERIFY(!m_launchAtLogin.isEnabled());
    // A key of that name in another group is not the entry's own.
    writeFile(path, "[Desktop Entry]\nType=Application\nExec=corvel\n"
                    "[Desktop Action x]\nHidden=true\n");
    // Hidden=true stands under [Desktop Action x], so a reader that ignored group headers would
    // wrongly report the entry as off.
    QVERIFY(m_launchAtLogin.isEnabled());

    // Enabling again replaces the switched-off entry with a working one.
    writeFile(path, "[Desktop Entry]\nType=Application\nExec=corvel\nHidden=true\n");
    QVERIFY(m_launchAtLogin.setEnabled(true).has_value());
    QVERIFY(m_launchAtLogin.isEnabled());
}

void tst_LaunchAtLogin::oldEntryKeepsWorkingUntilReplaced()
{
    const QString oldEntry = m_config.filePath(QStringLiteral("autostart/corvel.desktop"));
    QCOMPARE(LaunchAtLogin::oldEntryPath(), oldEntry);
    writeFile(oldEntry, "[Desktop Entry]\nType=Application\nExec=corvel\n");
    // Nothing exists under the new name yet, so the old entry alone must count as enabled.
    QVERIFY(m_launchAtLogin.isEnabled());

    // Writing the setting leaves one entry, under the desktop id: two would
    // start Corvel twice at login.
    QVERIFY(m_launchAtLogin.setEnabled(true).has_value());
    QVERIFY(QFile::exists(LaunchAtLogin::entryPath()));
    QVERIFY(!QFile::exists(oldEntry));

    writeFile(oldEntry, "[Desktop Entry]\nType=Application\nExec=corvel\n");
    // Both files have to go: as shown above, an old entry left behind would by itself still count
    // as enabled.
    QVERIFY(m_launchAtLogin.setEnabled(false).has_value());
    QVERIFY(!QFile::exists(LaunchAtLogin::entryPath()));
    QVERIFY(!QFile::exists(oldEntry));
    QVERIFY(!m_launchAtLogin.isEnabled());

    // An old entry switched off in place is off.
    writeFile(oldEntry, "[Desktop Entry]\nType=Application\nExec=corvel\nHidden=true\n");
    QVERIFY(!m_launchAtLogin.isEnabled());
}

void tst_LaunchAtLogin::unwritableDirectoryIsOneClearError()
{
    // A file where the autostart folder should be.
    writeFile(m_config.filePath(QStringLiteral("autostart")), "not a folder");
    // A plain file in the way blocks the folder for every user, while taking away write permission
    // would not stop root.
    const std::expected<void, AppError> result = m_launchAtLogin.setEnabled(true);

    QVERIFY(!result.has_value());
    const QString message = result.error().errorDescription();
    // The message has to name the folder at fault, and stay on one line because the settings page
    // shows it in one.
    QVERIFY2(message.contains(m_config.filePath(QStringLiteral("autostart"))), qPrintable(message));
    QVERIFY(!message.contains(u'\n'));
    QVERIFY(!m_launchAtLogin.isEnabled());
}

void tst_LaunchAtLogin::shortWriteLeavesNoEntry()
{
    // Past the largest file this process may write (which holds for root too),
    // the write stops half-way: no part of the entry may be left behind.
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
    // fails with an error that setEnabled() can report.
    const auto ignored = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // "[Desktop Entry]" and its newline already take 16 bytes, so an entry with even one key
    // cannot fit. Only the soft limit is lowered; raising it again up to the unchanged hard limit
    // needs no privilege.
    small.rlim_cur = 16;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::expected<void, AppError> result = m_launchAtLogin.setEnabled(true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and signal handler are restored before the first check, since a failing QVERIFY
    // returns and would leave later tests with a limit of 16 bytes per file.
    std::signal(SIGXFSZ, ignored);

    QVERIFY(!result.has_value());
    // Tells this failure from that of creating the folder, which must have worked for the write to
    // be reached.
    QVERIFY2(result.error().errorDescription().startsWith(QStringLiteral("Could not write ")),
             qPrintable(result.error().errorDescription()));
    QVERIFY(!QFile::exists(LaunchAtLogin::entryPath()));
    QVERIFY(!m_launchAtLogin.isEnabled());
}

void tst_LaunchAtLogin::shippedDesktopFileIsValid()
{
    // Skips, because without the validator nothing is left to check here; the enabling test only
    // warns, as its other checks still count.
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QCOMPARE(validationProblems(CORVEL_SOURCE_DIR "/resources/" CORVEL_APP_ID ".desktop"),
             QString());
}

void tst_LaunchAtLogin::autostartEntry_data()
{
    QTest::addColumn<QString>("desktopEntry");
    QTest::addColumn<QString>("expected");

    QTest::newRow("key appended to the only group")
        << "[Desktop Entry]\nType=Application\nExec=corvel\n"
        << "[Desktop Entry]\nType=Application\nExec=corvel\nX-GNOME-Autostart-enabled=true\n";
    // The key goes after the last filled line of the main group, so the blank line still separates
    // it from the action group.
    QTest::newRow("key stays in the main group, before an action group")
        << "# comment\n[Desktop Entry]\nExec=corvel\n\n[Desktop Action a]\nExec=corvel a\n"
        << "# comment\n[Desktop Entry]\nExec=corvel\nX-GNOME-Autostart-enabled=true\n\n"
           "[Desktop Action a]\nExec=corvel a\n";
    // The old false value is removed and the new one added at the group's end, not changed in
    // place; the translated Name stays.
    QTest::newRow("switched-off keys replaced, others kept as written")
        << "[Desktop Entry]\nHidden=true\nName[de]=Corvel\nX-GNOME-Autostart-enabled=false\n"
           "Exec=corvel\n"
        << "[Desktop Entry]\nName[de]=Corvel\nExec=corvel\nX-GNOME-Autostart-enabled=true\n";
    // The missing newline has to be added first, or the key would run on from "Exec=corvel".
    QTest::newRow("no trailing newline")
        << "[Desktop Entry]\nExec=corvel"
        << "[Desktop Entry]\nExec=corvel\nX-GNOME-Autostart-enabled=true\n";
}

void tst_LaunchAtLogin::autostartEntry()
{
    QFETCH(QString, desktopEntry);
    QFETCH(QString, expected);
    QCOMPARE(LaunchAtLogin::autostartEntry(desktopEntry), expected);
}

void tst_LaunchAtLogin::quotedExecArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain path unquoted") << "/usr/bin/corvel"
                                         << "/usr/bin/corvel";
    // The quotes go around the whole argument, not just around the part with the space.
    QTest::newRow("space quoted") << "/opt/My Apps/corvel"
                                  << "\"/opt/My Apps/corvel\"";
    // In the file: quote-level backslash before $ and \, each backslash doubled again.
    QTest::newRow("dollar and backslash") << "/tmp/$x\\y"
                                          << "\"/tmp/\\\\$x\\\\\\\\y\"";
    // The path /a"b`c gets a backslash before the quote and the backtick, and each backslash is
    // then doubled, so the file holds two before either character.
    QTest::newRow("double quote and backtick") << "/a\"b`c"
                                               << "\"/a\\\\\"b\\\\`c\"";
    // A percent sign starts a field code in Exec, so it is doubled; it does not by itself call for
    // quotes.
    QTest::newRow("percent is not a field code") << "/opt/100%/corvel"
                                                 << "/opt/100%%/corvel";
}

void tst_LaunchAtLogin::quotedExecArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QCOMPARE(LaunchAtLogin::quotedExecArgument(argument), expected);
}

// No window is needed, but the application object is: applicationFilePath() depends on it.
QTEST_GUILESS_MAIN(tst_LaunchAtLogin)
#include "tst_LaunchAtLogin.moc"
