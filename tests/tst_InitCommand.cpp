/*
 * Drives real shells through pseudo-terminals and checks what their prompts, messages and
 * completions show. A ShellWorld builds temporary directories and a start-up file that loads the
 * generated integration, and its start() opens a session on them. The tests then type lines, wait
 * for text to appear, and change files or variables between prompts. A wrapper around the program
 * logs its runs, which lets a test tell a prompt that was redrawn from one that was computed
 * again. Files have to age past PromptStamp::marginMs before a test may rely on that count.
 */
#include "Commands/InitCommand.h"
#include "Commands/PromptStamp.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/ContextRule.h"
#include "PtySession.h"
#include "TempGCloudDir.h"
#include "TempPreferences.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

// The shell integration in real bash, zsh and fish, each in a pseudo-terminal
// as a terminal emulator runs it, with a prompt that shows "<<SEGMENT>>".
namespace {

// Goes first in the PATH of the shells, so a plain command name finds the program built with these
// tests before an installed one.
const QString corvelDirectory = QFileInfo(QStringLiteral(CORVEL_BINARY)).absolutePath();

// One user's world for the shells: a gcloud directory, a home, a private
// runtime directory for the stamps, and a `corvel` that counts its runs.
class ShellWorld {
public:
    // `startup` goes first in the shell's start-up file ("set -u").
    explicit ShellWorld(const QString &shell, const QByteArray &startup = {})
        : m_shell(shell), m_startup(startup)
    {
        QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
        // mkpath leaves the mode to the umask, so the directory is narrowed to its owner here, as
        // XDG_RUNTIME_DIR requires.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // gcloud's layout: default and staging set a project each, dev too.
        gcloud.writeActiveConfig("default");
        gcloud.writeConfiguration("default", "[core]\nproject = p-default\n");
        gcloud.writeConfiguration("dev", "[core]\nproject = p-dev\n");
        gcloud.writeConfiguration("staging", "[core]\nproject = p-staging\n");

        // The wrapper appends one line to the log and then execs the real program with the same
        // arguments. Because exec replaces the wrapper, the terminal, the exit status and the
        // output are those of the program itself.
        const QString wrapper = m_home.filePath(QStringLiteral("corvel-counting"));
        writeFile(wrapper, "#!/bin/sh\necho run >>'" + runLog().toUtf8() + "'\nexec '" +
                               QByteArray(CORVEL_BINARY) + "' \"$@\"\n");
        QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Giving the wrapper's path as the program makes the integration's own calls count. The
        // stamp directory is the one the program derives from XDG_RUNTIME_DIR, which start() sets
        // to the same runtime directory.
        const auto script =
            InitCommand::script(shell, wrapper, runtime() + QStringLiteral("/corvel-prompt"));
        // An unsupported shell name yields no script. A world without one is of no use to a test,
        // so the whole test program stops here.
        if (!script)
            qFatal("no integration for %s", qPrintable(shell));
        writeFile(m_home.filePath(QStringLiteral("corvel-init")), script->toUtf8());
        writeStartupFile();
        // Files changed within the stamp's margin before a read are read again
        // at the next prompt; let the set-up age past it.
        QThread::msleep(2 * PromptStamp::marginMs);
    }

    TempGCloudDir gcloud;
    // Corvel's settings, for the context rules.
    TempPreferences preferences;

    QString home() const { return m_home.path(); }
    QString runtime() const { return m_home.filePath(QStringLiteral("runtime")); }
    QString runLog() const { return m_home.filePath(QStringLiteral("runs")); }
    // Counts the wrapper's lines in the log. The log does not exist until the first run, so a file
    // that cannot be opened counts as zero.
    int runs() const
    {
        QFile log(runLog());
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
    }

    // Starts one more shell in this world. Sessions share its files but not their environments,
    // which is how a test can compare a change made for one shell with a change made for both.
    std::unique_ptr<PtySession> start() const
    {
        QProcessEnvironment environment = gcloud.environment();
        // These would let the tester's own set-up into the shell: start-up files, prompt hooks, a
        // segment format or another configuration directory. They are removed first, and the ones
        // a shell needs are set again below.
        for (const char *name : {"PROMPT_COMMAND", "BASH_ENV", "ENV", "ZDOTDIR", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "CORVEL_PROMPT_FORMAT"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("CORVEL_PREFERENCES_FILE"), preferences.filePath());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("PATH"),
                           corvelDirectory + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
        environment.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QStringList arguments;
        if (m_shell == u"bash") {
            // An interactive bash reads the file named by --rcfile in place of the user's own
            // .bashrc, and -i makes it draw prompts.
            arguments = {QStringLiteral("--noprofile"), QStringLiteral("--rcfile"),
                         m_home.filePath(QStringLiteral(".bashrc")), QStringLiteral("-i")};
        } else if (m_shell == u"zsh") {
            // zsh looks for .zshrc in ZDOTDIR, so this selects the file that writeStartupFile()
            // put in the temporary home.
            environment.insert(QStringLiteral("ZDOTDIR"), home());
            arguments = {QStringLiteral("-i")};
        } else {
            // fish reads fish/config.fish below this directory, which is where writeStartupFile()
            // puts it. The data directory is moved as well, so that history and other state stay
            // out of the user's own.
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                               m_home.filePath(QStringLiteral("config")));
            environment.insert(QStringLiteral("XDG_DATA_HOME"),
                               m_home.filePath(QStringLiteral("data")));
            arguments = {QStringLiteral("-i")};
        }
        // findExecutable returns an empty string for a shell that is not installed, so a test has
        // to pass SKIP_WITHOUT_SHELL before it calls start().
        return std::make_unique<PtySession>(QStandardPaths::findExecutable(m_shell), arguments,
                                            environment);
    }

    // A command line in this shell's words: "$?" is "$status" in fish.
    QByteArray line(QString command) const
    {
        if (m_shell == u"fish")
            command.replace(QStringLiteral("$?"), QStringLiteral("$status"));
        // Enter on a terminal sends a carriage return, not a newline. The terminal or the shell's
        // line editor takes it as the end of the line.
        return command.toUtf8() + '\r';
    }

    QByteArray exportLine(const QString &name, const QString &value) const
    {
        // The value goes between single quotes as it is, so it must not hold a single quote. fish
        // has its own command for exporting a variable, and the other two share one form.
        if (m_shell == u"fish")
            return QStringLiteral("set -gx %1 '%2'\r").arg(name, value).toUtf8();
        return QStringLiteral("export %1='%2'\r").arg(name, value).toUtf8();
    }

private:
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        // Truncating lets the same helper create a file or replace one. A failure stops the test
        // program, since a shell started from half a set-up would fail later in a less obvious
        // way.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
    }

    // In the three variants m_startup comes before the integration, so an option such as "set -u"
    // is already in force while the integration loads and not just when it is used.
    void writeStartupFile() const
    {
        const QByteArray completions = CORVEL_SOURCE_DIR "/resources/completions";
        const QByteArray init = m_home.filePath(QStringLiteral("corvel-init")).toUtf8();
        if (m_shell == u"bash") {
            // PS1 is in single quotes, so the variable is not expanded when the file is read. bash
            // expands it again each time it draws the prompt, and a changed segment shows without
            // PS1 being assigned again.
            writeFile(m_home.filePath(QStringLiteral(".bashrc")),
                      m_startup + "source '" + init + "'\nsource '" + completions +
                          "/corvel.bash'\nPS1='<<$CORVEL_PROMPT>> \\$ '\n");
        } else if (m_shell == u"zsh") {
            // fpath has to be extended before compinit, which looks there for completion
            // functions. Its -u skips the question about directory permissions and -D writes no
            // dump file. prompt_subst makes zsh expand the variable at each prompt, and turning
            // prompt_sp off keeps its partial-line mark out of the text the tests match.
            writeFile(m_home.filePath(QStringLiteral(".zshrc")),
                      m_startup + "fpath=('" + completions +
                          "' $fpath)\nautoload -Uz compinit && compinit -u -D\n"
                          "source '" +
                          init +
                          "'\nsetopt prompt_subst\nunsetopt prompt_sp\n"
                          "PROMPT='<<${CORVEL_PROMPT}>> %# '\n");
        } else {
            QDir(m_home.path()).mkpath(QStringLiteral("config/fish"));
            // fish calls fish_prompt for each prompt, so the variable is read afresh there. The
            // empty fish_greeting keeps the welcome text out of the session.
            writeFile(m_home.filePath(QStringLiteral("config/fish/config.fish")),
                      m_startup + "source '" + init + "'\nsource '" + completions +
                          "/corvel.fish'\nfunction fish_prompt; echo -n \"<<$CORVEL_PROMPT>> "
                          "\\$ \"; end\nfunction fish_greeting; end\n");
        }
    }

    QString m_shell;
    QByteArray m_startup;
    // Removed together with the world. The tests declare a session after its world, and locals are
    // destroyed in reverse order, so the shell's session goes before the files it uses.
    QTemporaryDir m_home;
};

// Shared by the _data slots below. Qt Test runs a test once for each row, so a test body handles
// one shell at a time and a missing shell skips just its own row.
void addShellRows()
{
    QTest::addColumn<QString>("shell");
    for (const char *shell : {"bash", "zsh", "fish"})
        QTest::newRow(shell) << QString::fromLatin1(shell);
}

// This is a macro because QSKIP returns from the function it stands in; inside a helper function
// it would end the helper and the test would carry on. The argument must be a QString, as it is
// joined to one for the message.
#define SKIP_WITHOUT_SHELL(shell)                                                                  \
    do {                                                                                           \
        if (QStandardPaths::findExecutable(shell).isEmpty())                                       \
            QSKIP(qPrintable(shell + QStringLiteral(" is not installed (scripts/packages.sh)")));  \
    } while (false)

// Adds to a start-up file after the ShellWorld constructor has written it. It has to be called
// before start(), because the shell reads that file once.
void appendTo(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// waitFor gives back the text it read, and an empty result counts as a failure. As a macro the
// QVERIFY returns from the test itself, so no later step runs against a shell that is not where
// the test expects it.
#define WAIT_FOR(session, text) QVERIFY(!(session)->waitFor(text).isEmpty())

} // namespace

class tst_InitCommand : public QObject {
    Q_OBJECT
private slots:
    void printsTheIntegrationOfThisProgram();
    void promptFollowsChangesAndShellSwitches_data() { addShellRows(); }
    void promptFollowsChangesAndShellSwitches();
    void promptRunsNothingWhileNothingChanges_data() { addShellRows(); }
    void promptRunsNothingWhileNothingChanges();
    void promptSeesEveryFileItShows_data() { addShellRows(); }
    void promptSeesEveryFileItShows();
    void badInputGivesOneLineAndThePromptStillDraws_data() { addShellRows(); }
    void badInputGivesOneLineAndThePromptStillDraws();
    void guardedSwitchAsksAndTimeLimitGoesBack_data() { addShellRows(); }
    void guardedSwitchAsksAndTimeLimitGoesBack();
    void strictShellWithoutGCloudDirectoryYet_data() { addShellRows(); }
    void strictShellWithoutGCloudDirectoryYet();
    void completionOffersConfigurationNames_data() { addShellRows(); }
    void completionOffersConfigurationNames();
    void hostileNamesRunNothingAndControlNothing_data() { addShellRows(); }
    void hostileNamesRunNothingAndControlNothing();
};

// Compares what the program prints with the script built in this process from the same three
// inputs. No shell is started, so this runs even where none of the three is installed.
void tst_InitCommand::printsTheIntegrationOfThisProgram()
{
    QTemporaryDir runtime;
    for (const QString shell : {"bash", "zsh", "fish"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVEL_BINARY), {QStringLiteral("init"), shell});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QString printed = QString::fromUtf8(process.readAllStandardOutput());
        // The program names itself by its canonical path. If the build directory is reached
        // through a symbolic link, the absolute path alone would differ from the printed one.
        const QString binary = QFileInfo(QStringLiteral(CORVEL_BINARY)).canonicalFilePath();
        QCOMPARE(printed,
                 InitCommand::script(shell, binary, runtime.path() + "/corvel-prompt").value());
        QVERIFY(printed.contains(u'\'' + binary + u'\''));
    }
    // A quote in the program's path stays inside the quoted word.
    QVERIFY(InitCommand::script("bash", "/opt/it's/corvel", "/s")
                ->contains("__corvel_bin='/opt/it'\\''s/corvel'"));
    QVERIFY(InitCommand::script("fish", "/opt/it's\\/corvel", "/s")
                ->contains("set -g __corvel_bin '/opt/it\\'s\\\\/corvel'"));
    QVERIFY(!InitCommand::script("tcsh", "/corvel", "/s"));
}

void tst_InitCommand::promptFollowsChangesAndShellSwitches()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    // Both shells run on the same gcloud directory, so a change to the active configuration must
    // reach both, while a choice made in the first must not reach the second.
    const auto first = world.start();
    const auto second = world.start();
    WAIT_FOR(first, "<<default:p-default>>");
    WAIT_FOR(second, "<<default:p-default>>");

    // gcloud in another terminal changes the active configuration.
    if (TempGCloudDir::gcloudPath().isEmpty()) {
        // Without gcloud installed the test writes the file that names the active configuration,
        // so the prompt can still be checked.
        world.gcloud.writeActiveConfig("dev");
    } else {
        const auto activated = world.gcloud.gcloud({"config", "configurations", "activate", "dev"});
        QCOMPARE(activated.exitCode, 0);
    }
    // A prompt already on the screen does not change. An empty line makes the shell draw the next
    // one, which is the first chance to show the new configuration.
    first->send("\r");
    WAIT_FOR(first, "<<dev:p-dev>>");

    // This shell alone, and gcloud in it, use the configuration chosen here.
    first->send(world.line("corvel use staging"));
    WAIT_FOR(first, "<<staging:p-staging>>");
    if (!TempGCloudDir::gcloudPath().isEmpty()) {
        first->send(world.line("gcloud config list --format='value(core.project)'"));
        // The newlines on both sides match a whole line of output. Without them the wait could be
        // met by the prompt, which holds p-staging as well.
        WAIT_FOR(first, "\np-staging\n");
    }
    second->send("\r");
    // The second shell shows dev: it follows the change to the active configuration and knows
    // nothing of the staging chosen in the first.
    WAIT_FOR(second, "<<dev:p-dev>>");
    if (!TempGCloudDir::gcloudPath().isEmpty()) {
        second->send(world.line("gcloud config list --format='value(core.project)'"));
        WAIT_FOR(second, "\np-dev\n");
    }

    // "-" goes back to following the active configuration, and "-" again returns.
    first->send(world.line("corvel use -"));
    WAIT_FOR(first, "<<dev:p-dev>>");
    first->send(world.line("corvel use -"));
    WAIT_FOR(first, "<<staging:p-staging>>");

    // The project likewise, through CLOUDSDK_CORE_PROJECT.
    first->send(world.line("corvel project other-project"));
    WAIT_FOR(first, "<<staging:other-project>>");
    first->send(world.line("corvel project --unset"));
    WAIT_FOR(first, "<<staging:p-staging>>");

    // --global has gcloud activate it for every shell, and this one follows.
    if (TempGCloudDir::gcloudPath().isEmpty())
        return;
    // printenv fails when the variable is not in the environment, and the echo then reports it.
    // The wait below begins with a newline because the typed line contains override=none too, but
    // after a space.
    first->send(world.line(
        "corvel use --global default; printenv CLOUDSDK_ACTIVE_CONFIG_NAME || echo override=none"));
    WAIT_FOR(first, "\noverride=none");
    WAIT_FOR(first, "<<default:p-default>>");
    second->send("\r");
    WAIT_FOR(second, "<<default:p-default>>");
}

void tst_InitCommand::promptRunsNothingWhileNothingChanges()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    const auto session = world.start();
    WAIT_FOR(session, "<<default:p-default>>");
    // The number of runs that starting up takes is not fixed here, just that there is at least
    // one. The later checks count from this value.
    const int afterStart = world.runs();
    QVERIFY(afterStart >= 1);
    for (int i = 0; i < 5; ++i) {
        // The number in the mark ties each wait to its own round. Five commands mean five more
        // prompts, and the count after them must still be the one taken at the start.
        session->send(world.line(QStringLiteral("echo mark-%1").arg(i)));
        WAIT_FOR(session, QStringLiteral("\nmark-%1\n").arg(i));
        WAIT_FOR(session, "<<default:p-default>>");
    }
    QCOMPARE(world.runs(), afterStart);

    // A change of the active configuration's file is seen at the next prompt
    // (once it is older than the margin, only that once).
    world.gcloud.writeConfiguration("default", "[core]\nproject = p-changed\n");
    // Without this wait the file would still be within the margin when it is read, and the next
    // prompt would read it again. The count would then go up by more than the one run expected for
    // this change.
    QThread::msleep(2 * PromptStamp::marginMs);
    session->send("\r");
    WAIT_FOR(session, "<<default:p-changed>>");
    QCOMPARE(world.runs(), afterStart + 1);

    // So is a CLOUDSDK_ variable set by hand, and nothing else runs after it.
    session->send(world.exportLine("CLOUDSDK_CORE_PROJECT", "from-env"));
    WAIT_FOR(session, "<<default:from-env>>");
    session->send("\r");
    WAIT_FOR(session, "<<default:from-env>>");
    // If starting up took one run, the count is 1 after the five marks, 2 after the file changed
    // and 3 after the variable was set. The empty line sent last adds none.
    QCOMPARE(world.runs(), afterStart + 2);
}

void tst_InitCommand::promptSeesEveryFileItShows()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    // The ADC file GOOGLE_APPLICATION_CREDENTIALS names, outside gcloud's
    // directory, and with gcloud's old "properties" file there as well it is
    // the seventh file the segment tests.
    world.gcloud.write("properties", "[core]\naccount = old@example.com\n");
    const QString key = world.home() + QStringLiteral("/key.json");
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"type":"service_account","client_email":"k@p.iam.gserviceaccount.com"})");
    file.close();
    QThread::msleep(2 * PromptStamp::marginMs);
    const auto session = world.start();
    // The two exports arrive one after the other, so there is a prompt between them with the key
    // set but still in the default format. The wait is for the prompt that has both.
    session->send(world.exportLine("GOOGLE_APPLICATION_CREDENTIALS", key));
    session->send(world.exportLine("CORVEL_PROMPT_FORMAT", "{project}:{adc}"));
    WAIT_FOR(session, "<<p-default:service_account>>");
    // The same path gets new content, and just an empty line is sent afterwards. The prompt can
    // show authorized_user only if the credentials file itself is among the files tested for a
    // change.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"type":"authorized_user"})");
    file.close();
    session->send("\r");
    WAIT_FOR(session, "<<p-default:authorized_user>>");
}

void tst_InitCommand::badInputGivesOneLineAndThePromptStillDraws()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    const auto session = world.start();
    WAIT_FOR(session, "<<default:p-default>>");

    // One bad command with the message it must print, including its final newline, and the exit
    // status it must leave in the shell.
    struct Case {
        QString command;
        QString message;
        int status;
    };
    // An unknown option ends with 2, a value that is refused with 1. After "--" the same -x is
    // read as a name, so its status changes from 2 to 1. The last case relies on the earlier ones
    // having failed: a successful switch would have left a configuration to go back to.
    const QList<Case> cases{
        {"corvel use nosuch",
         "corvel use: no configuration named 'nosuch'; the configurations are: default, dev, "
         "staging\n",
         1},
        {"corvel use -x", "corvel use: unknown option '-x'; try 'corvel use --help'\n", 2},
        {"corvel use -- -x",
         "corvel use: '-x' cannot be a configuration: it would be taken for an option\n", 1},
        {"corvel project Bad_Proj",
         "corvel project: 'Bad_Proj' is not a project id gcloud accepts: a project id is 1 to 63 "
         "lowercase letters, digits and hyphens, not starting or ending with a hyphen, "
         "optionally after a domain and a colon (example.com:my-project)\n",
         1},
        {"corvel use -", "corvel use: no previous configuration in this shell\n", 1},
    };
    for (const Case &c : cases) {
        session->send(world.line(c.command + QStringLiteral("; echo \"rc=$?\"")));
        // The typed line is echoed with the status variable in it and not with its value, so this
        // text can come only from the output. Ending with the message and then the status means
        // that nothing was printed between the two.
        const QString seen = session->waitFor(QStringLiteral("rc=%1\n").arg(c.status));
        QVERIFY2(seen.endsWith(c.message + QStringLiteral("rc=%1\n").arg(c.status)),
                 qPrintable(c.command + QStringLiteral(" showed: ") + seen));
        // The same prompt after each case shows that a refused command left the shell's
        // configuration as it was.
        WAIT_FOR(session, "<<default:p-default>>");
    }

    // No gcloud directory yet (gcloud has never run): an empty segment and no
    // word; one that is not a directory: one line, once.
    const QString missing = world.home() + QStringLiteral("/no-such-directory");
    session->send(world.exportLine("CLOUDSDK_CONFIG", missing));
    const QString seen = session->waitFor("<<>>");
    QVERIFY2(!seen.contains("corvel status"), qPrintable(seen));
    session->send("\r");
    QVERIFY(!session->waitFor("<<>>").contains("corvel status:"));
    // This path exists but is a file, which is a different case from a path that does not exist
    // and must be reported.
    const QString notDirectory = world.gcloud.filePath("active_config");
    session->send(world.exportLine("CLOUDSDK_CONFIG", notDirectory));
    QVERIFY(session->waitFor("<<>>").contains("is not a directory\n"));
    // Once it exists, the segment comes back by itself.
    QDir().mkpath(missing + QStringLiteral("/configurations"));
    // There is no active_config file in this directory, and the prompt below still shows default.
    // That is the configuration used when none is named as active.
    QFile file(missing + QStringLiteral("/configurations/config_default"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[core]\nproject = p-new\n");
    file.close();
    session->send(world.exportLine("CLOUDSDK_CONFIG", missing));
    WAIT_FOR(session, "<<default:p-new>>");
}

void tst_InitCommand::guardedSwitchAsksAndTimeLimitGoesBack()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    // The first project matches the *prod* pattern and t-1 does not, so one switch has to ask
    // while the other goes through at once.
    world.gcloud.writeConfiguration("prod-eu", "[core]\nproject = prod-proj-9\n");
    world.gcloud.writeConfiguration("timed", "[core]\nproject = t-1\n");
    // Production asks first; "timed" is let in at once, for three seconds.
    world.preferences.open()->setObject(
        SettingsStore::contextRulesKey,
        ContextRule::encode(
            {ContextRule::suggested(), ContextRule{.target = ContextRule::Target::configuration,
                                                   .pattern = "timed",
                                                   .color = RuleColor::yellow,
                                                   .label = "TIMED",
                                                   .timeLimitSeconds = 3}}));
    const auto session = world.start();
    WAIT_FOR(session, "<<default:p-default>>");

    // "n" leaves the shell as it was.
    session->send(world.line("corvel use prod-eu; echo \"rc=$?\""));
    // The question names both the target and the reason, here the project and the pattern it
    // matched. It ends without a newline, as the answer is typed on the same line.
    WAIT_FOR(session, "Switch this shell to prod-eu? Project prod-proj-9 matches *prod*. [y/N] ");
    session->send("n\r");
    // Declining counts as a failed command, so a script that chains on the status does not go on
    // as if the shell had switched.
    QVERIFY(session->waitFor("rc=1\n").endsWith("corvel use: not switched\nrc=1\n"));
    WAIT_FOR(session, "<<default:p-default>>");
    // With no terminal to ask on it is refused, naming --yes.
    session->send(world.line("corvel use prod-eu </dev/null; echo \"rc=$?\""));
    QVERIFY(session->waitFor("rc=1\n").endsWith(
        "corvel use: not switched: project prod-proj-9 matches *prod*, whose rule asks first, "
        "and there is no terminal to ask on; add --yes to switch anyway\nrc=1\n"));
    WAIT_FOR(session, "<<default:p-default>>");
    // "y" switches, says what the shell now uses, and the prompt wears the label.
    session->send(world.line("corvel use prod-eu"));
    WAIT_FOR(session, "[y/N] ");
    session->send("y\r");
    WAIT_FOR(session, "corvel: this shell now uses configuration prod-eu (this shell), project "
                      "prod-proj-9, no account\n");
    WAIT_FOR(session, "<<PROD prod-eu:prod-proj-9>>");
    // Within the context the same rule marks it does not ask again.
    session->send(world.line("corvel project prod-other </dev/null; echo \"rc=$?\""));
    WAIT_FOR(session, "rc=0\n");
    WAIT_FOR(session, "<<PROD prod-eu:prod-other>>");
    // Both choices have to be undone, since the project is held apart from the configuration and
    // would otherwise be shown with default.
    session->send(world.line("corvel project --unset; corvel use --unset"));
    WAIT_FOR(session, "<<default:p-default>>");
    // --yes goes through without a terminal.
    session->send(world.line("corvel use --yes prod-eu </dev/null; echo \"rc=$?\""));
    WAIT_FOR(session, "rc=0\n");
    WAIT_FOR(session, "<<PROD prod-eu:prod-proj-9>>");
    session->send(world.line("corvel use -"));
    WAIT_FOR(session, "<<default:p-default>>");

    // A time-limited context: the shell goes back at the first prompt after
    // the limit, and says so.
    QElapsedTimer clock;
    // Started before the command is sent, so the time measured includes the whole limit. A shell
    // that goes back at once fails the check for 3000 milliseconds below.
    clock.start();
    session->send(world.line("corvel use timed"));
    WAIT_FOR(session, "corvel: this shell now uses configuration timed (this shell), project t-1, "
                      "no account; back to what it used before in 3 seconds (TIMED's time "
                      "limit)\n");
    const QString back = "corvel: the time limit of TIMED has passed; this shell now uses "
                         "configuration default, project p-default, no account\n";
    bool wentBack = false;
    // The limit takes effect when a prompt is drawn, so the loop keeps sending empty lines, two a
    // second at most. It reads up to one prompt per round, so the message, which comes with a
    // single prompt, is not passed over. The 30 seconds are room for a slow machine.
    while (!wentBack && clock.elapsed() < 30000) {
        QThread::msleep(500);
        session->send("\r");
        wentBack = session->waitFor(">> ", 5000).contains(back);
    }
    QVERIFY(wentBack);
    QVERIFY(clock.elapsed() >= 3000);
    // The message alone would not prove the change. This looks at the environment that commands
    // started from the shell receive, where the override must be gone.
    session->send(world.line("printenv CLOUDSDK_ACTIVE_CONFIG_NAME || echo now=unset"));
    WAIT_FOR(session, "\nnow=unset\n");

    // Per-shell impersonation.
    session->send(world.line("corvel impersonate sa@p.iam.gserviceaccount.com"));
    WAIT_FOR(session, "corvel: this shell now uses configuration default, project p-default, no "
                      "account, impersonating sa@p.iam.gserviceaccount.com (this shell)\n");
    session->send(world.line("corvel impersonate --unset; printenv "
                             "CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT || echo sa=unset"));
    WAIT_FOR(session, "\nsa=unset\n");

    // --global in a shell that chose its own: the shell gives its choice up.
    if (TempGCloudDir::gcloudPath().isEmpty())
        return;
    // The shell needs a choice of its own before --global is used. If that choice stayed in force,
    // it would hide the new active configuration from this shell.
    session->send(world.line("corvel use staging"));
    WAIT_FOR(session, "<<staging:p-staging>>");
    session->send(world.line("corvel use --global dev"));
    WAIT_FOR(session, "corvel: gcloud now uses configuration dev; this shell gave up its own "
                      "(staging) and follows it; this shell now uses configuration dev, project "
                      "p-dev, no account\n");
    WAIT_FOR(session, "<<dev:p-dev>>");
}

// `set -u` in the start-up file before the integration, no PROMPT_COMMAND,
// and no gcloud directory yet: the prompt draws without a word, and the
// segment appears once gcloud makes its directory.
void tst_InitCommand::strictShellWithoutGCloudDirectoryYet()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    // "set -u" makes bash and zsh fail on a variable that was never set. fish has no such option,
    // so its row checks just the missing directory.
    ShellWorld world(shell, shell == u"fish" ? QByteArray() : QByteArray("set -u\n"));
    // Two levels are missing here, later and gcloud below it, so not even the parent directory
    // exists when the prompt first looks.
    const QString missing = world.home() + QStringLiteral("/later/gcloud");
    const auto session = world.start();
    WAIT_FOR(session, "<<default:p-default>>");
    session->send(world.exportLine("CLOUDSDK_CONFIG", missing));
    const QString empty = session->waitFor("<<>>");
    QVERIFY2(!empty.contains("corvel") && !empty.contains("unbound"), qPrintable(empty));
    // Going back with nothing to go back to reads state that no command has set yet. Under "set
    // -u" that must still end in the program's own message and not in the shell's complaint.
    session->send(world.line("corvel use -; echo \"rc=$?\""));
    QVERIFY(session->waitFor("rc=1\n").endsWith("no previous configuration in this shell\nrc=1\n"));
    // A shell may choose its project before gcloud has ever run.
    session->send(world.line("corvel project p-early"));
    WAIT_FOR(session, "corvel: this shell now uses configuration default, project p-early (this "
                      "shell), no account\n");

    QDir().mkpath(missing + QStringLiteral("/configurations"));
    QFile file(missing + QStringLiteral("/configurations/config_default"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[core]\nproject = p-new\n");
    file.close();
    session->send("\r");
    // Now that the directory exists there are two projects: p-new from the file and p-early from
    // the shell. The shell's own comes first, and unsetting it below brings out the one in the
    // file.
    WAIT_FOR(session, "<<default:p-early>>");
    session->send(world.line("corvel project --unset"));
    WAIT_FOR(session, "<<default:p-new>>");
    session->send(world.line("echo \"done=$?\""));
    const QString rest = session->waitFor("done=0\n");
    // bash reports an unset variable as unbound and zsh as a parameter not set, so both wordings
    // are looked for.
    QVERIFY2(!rest.contains("unbound") && !rest.contains("parameter not set"), qPrintable(rest));
}

void tst_InitCommand::completionOffersConfigurationNames()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    const auto session = world.start();
    WAIT_FOR(session, "<<default:p-default>>");
    // Of default, dev and staging just one begins with st, so a single Tab can complete the word.
    // No Enter is sent until the full name has appeared on the line.
    session->send("corvel use st\t");
    WAIT_FOR(session, "corvel use staging");
    session->send("\r");
    WAIT_FOR(session, "<<staging:p-staging>>");
    session->send("corvel li\t");
    WAIT_FOR(session, "corvel list");
    session->send(" conf\t");
    WAIT_FOR(session, "configurations");
    session->send("\r");
    WAIT_FOR(session, "\ndefault\ndev\nstaging\n");
    // exec: the command word, the configuration, and after "--" the command.
    session->send("corvel exe\t");
    WAIT_FOR(session, "corvel exec");
    session->send(" sta\t");
    WAIT_FOR(session, "staging");
    // The words after "--" belong to the command to be run, so here completion has to offer
    // programs and no longer configurations.
    session->send(" -- printen\t");
    WAIT_FOR(session, "printenv");
    session->send(" CLOUDSDK_ACTIVE_CONFIG_NAME\r");
    WAIT_FOR(session, "\nstaging\n");
}

// Names no real gcloud name looks like, each in a configuration's file name
// and in the active configuration's project: command substitutions, a zsh
// prompt escape, bash's prompt escapes, a window title (OSC 0), a clipboard
// write (OSC 52), a screen clear (CSI), an 8-bit CSI (C1) and a right-to-left
// override. Through completion (the names offered, one chosen and run), the
// prompt built again in a hook, `list`, `status` and the refusals, nothing
// runs and none of the sequences reaches the terminal.
void tst_InitCommand::hostileNamesRunNothingAndControlNothing()
{
    QFETCH(QString, shell);
    SKIP_WITHOUT_SHELL(shell);
    ShellWorld world(shell);
    // Each name begins with a different letter, so one letter and Tab is enough to pick it out.
    // The last two are split into two literals because the 3 or the d that follows would be read
    // as part of the hex escape. The bytes c2 9b are U+009B in UTF-8, and e2 80 ae are U+202E.
    const QList<QByteArray> hostile{
        "x$(touch pwned-1)",
        "y`touch pwned-2`",
        "z%F{red}%n",
        "w\\[\\e]0;TITLE-PWNED\\a\\]",
        "v\x1b]0;TITLE-PWNED\x07",
        "u\x1b]52;c;UFdORUQ=\x07",
        "t\x1b[2J",
        "s\xc2\x9b"
        "31m",
        "r\xe2\x80\xae"
        "dorp",
    };
    for (const QByteArray &name : hostile)
        world.gcloud.write(QStringLiteral("configurations/config_") + QString::fromUtf8(name),
                           "[core]\nproject = p-hostile\n");
    // One value joins the forms from the list above, and being the default's project it is in the
    // very first prompt. The doubled percent sign in the file is read as one, which is why the
    // expected text further down has a single <U+0025>.
    world.gcloud.writeConfiguration(
        "default", "[core]\nproject = p$(touch pwned-3)`touch pwned-4`%%F{red}\\[\\e]0;"
                   "TITLE-PWNED\\a\\]\x1b]0;TITLE-PWNED\x07\x1b]52;c;UFdORUQ=\x07\x1b[2J"
                   "\xc2\x9b"
                   "31m\xe2\x80\xae"
                   "dorp!1\n");
    // The prompt made again before each one from the variable, as people do;
    // the shell in its home, where whatever ran would leave its file.
    const QString home = world.home();
    // This is the harder case for the value. The double quotes put the text itself into PS1 or
    // PROMPT, and the shell then expands that prompt, so a command substitution left in the text
    // would run. fish prints what its function echoes and expands it no further, so there only the
    // directory changes.
    if (shell == u"bash")
        appendTo(home + QStringLiteral("/.bashrc"),
                 "PROMPT_COMMAND+=';PS1=\"<<$CORVEL_PROMPT>> \\$ \"'\ncd ~\n");
    else if (shell == u"zsh")
        appendTo(home + QStringLiteral("/.zshrc"),
                 "__build_prompt() { PROMPT=\"<<$CORVEL_PROMPT>> %# \" }\n"
                 "add-zsh-hook precmd __build_prompt\ncd ~\n");
    else
        appendTo(home + QStringLiteral("/config/fish/config.fish"), "cd ~\n");
    // The configurations were written after the world's own wait, so they need to age past the
    // margin as well.
    QThread::msleep(2 * PromptStamp::marginMs);

    const auto session = world.start();
    // The value shown inert, whole.
    const QString project = QStringLiteral(
        "p<U+0024>(touch pwned-3)<U+0060>touch pwned-4<U+0060><U+0025>F{red}<U+005C>[<U+005C>e]"
        "0;TITLE-PWNED<U+005C>a<U+005C>]<U+001B>]0;TITLE-PWNED<U+0007><U+001B>]52;c;UFdORUQ="
        "<U+0007><U+001B>[2J<U+009B>31m<U+202E>dorp<U+0021>1");
    // The closing brackets and the space after them end the drawn prompt. Inside the encoded value
    // two closing brackets with a space do not occur, so the wait cannot stop halfway.
    const QString prompt = session->waitFor(">> ");
    // Checked before anything is typed, so a file found here could have come only from starting
    // the shell and drawing its prompt.
    for (const char *file : {"pwned-3", "pwned-4"})
        QVERIFY2(!QFileInfo::exists(home + u'/' + QLatin1StringView(file)), file);
    QVERIFY2(prompt.contains("<<default:" + project + ">>"), qPrintable(prompt));

    // Completion: every name offered (listed), then one chosen and run.
    session->send("corvel use \t\t");
    // The three shells list the names in different ways, so there is no common text to wait for
    // and the test allows a fixed time. Ctrl-C then drops the unfinished line, so the next command
    // starts on an empty one.
    QThread::msleep(1500);
    session->send("\x03");
    WAIT_FOR(session, ">> ");
    // Completion has to insert the name quoted. If it went in bare, pressing Enter would run the
    // substitution before the program received its argument.
    session->send("corvel use x\t");
    WAIT_FOR(session, "touch");
    session->send("\r");
    WAIT_FOR(session, ">> ");
    session->send("corvel use y\t");
    WAIT_FOR(session, "touch");
    session->send("\r");
    WAIT_FOR(session, ">> ");

    // Listed, refused, shown.
    session->send(world.line(QStringLiteral("corvel list --descriptions configurations; echo "
                                            "list-done")));
    WAIT_FOR(session, "\nlist-done");
    session->send(world.line(QStringLiteral("corvel use nosuch; echo refused-done")));
    WAIT_FOR(session, "\nrefused-done");
    session->send(world.line(QStringLiteral("corvel status; echo status-done")));
    WAIT_FOR(session, "\nstatus-done");
    // printf makes the escape bytes inside the shell. Typed directly they would be taken as keys
    // by the line editor; this way the echoed line holds just backslashes and digits. fish does
    // not split the result of a substitution at spaces, so it needs no quotes around it.
    const QString substitution =
        shell == u"fish" ? QStringLiteral("(printf '%1')") : QStringLiteral("\"$(printf '%1')\"");
    session->send(
        world.line(QStringLiteral("corvel account %1; corvel use %2; echo check-done")
                       .arg(substitution.arg(QStringLiteral("a\\033]52;c;UFdORUQ=\\007@x")),
                            substitution.arg(QStringLiteral("q\\033]0;TITLE-PWNED\\007")))));
    WAIT_FOR(session, "\ncheck-done");
    WAIT_FOR(session, ">> ");

    for (const char *file : {"pwned-1", "pwned-2", "pwned-3", "pwned-4"})
        QVERIFY2(!QFileInfo::exists(home + u'/' + QLatin1StringView(file)), file);
    // The raw bytes are used because the cleaned text is no evidence of what the terminal
    // received. The title sequence is looked for together with its text, since a shell may set a
    // title of its own.
    const QByteArray &raw = session->raw();
    for (const QByteArray &sequence :
         {QByteArray("\x1b]0;TITLE-PWNED"), QByteArray("\x1b]52;"), QByteArray("\x1b[2J"),
          QByteArray("\xc2\x9b"), QByteArray("\xe2\x80\xae")})
        QVERIFY2(!raw.contains(sequence),
                 qPrintable(QStringLiteral("reached the terminal: ") +
                            QString::fromLatin1(sequence.toPercentEncoding())));
    // What was shown names the configurations, escaped.
    const QString shown = PtySession::cleaned(raw);
    // Finding no sequence would also be the result if the names were never shown. These two names
    // in their escaped form prove that they were printed, one with a control character and one
    // with a bidirectional override.
    QVERIFY2(shown.contains(QStringLiteral("v\\x1b]0;TITLE-PWNED\\x07")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("r\\u202edorp")));
}

QTEST_GUILESS_MAIN(tst_InitCommand)
#include "tst_InitCommand.moc"
