/*
 * Starts the corvel binary as a child process and compares its exit code and output with the exact
 * text expected. Each test writes its own gcloud directory, takes an environment from it, and
 * alters that environment to pose as another shell, another cache or a missing directory.
 * runCorvel() takes the arguments and the environment and hands back a Run. Single invocations are
 * rows of a data table that conventions() checks by one set of rules; the other tests are for
 * cases that need extra files, a full device or several runs compared. No state passes from one
 * test to the next.
 */
#include "TempGCloudDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The command line's conventions, run on the real executable: what each use
// exits with, on which stream it answers, and the first line of the answer.
namespace {

// The outcome of one finished process. An exit code of -1 means that it crashed, which no expected
// code in these tests equals.
struct Run {
    int exitCode = -1;
    QString stdOut;
    QString stdErr;
};

// With an outputFile the process writes its standard output there, and stdOut in the result stays
// empty; standard error is captured either way.
Run runCorvel(const QStringList &arguments, const QProcessEnvironment &environment,
              const QString &outputFile = QString())
{
    QProcess process;
    // Replaces the whole environment instead of adding to the inherited one, so the child sees
    // just the variables the test passes in.
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(CORVEL_BINARY), arguments);
    // Also false when the binary could not be started. qFatal ends the whole test program, since
    // no later check could mean anything without the executable.
    if (!process.waitForFinished(60000))
        qFatal("corvel %s did not finish", qPrintable(arguments.join(u' ')));
    // exitCode() is only meaningful after a normal exit, so a crash is turned into -1 here.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A gcloud directory with the configurations default and dev.
QProcessEnvironment withConfigurations(const TempGCloudDir &dir)
{
    dir.writeActiveConfig("dev");
    dir.writeConfiguration("default", "[core]\nproject = p-default\n");
    dir.writeConfiguration("dev", "[core]\nproject = p-dev\naccount = me@example.com\n");
    QProcessEnvironment environment = dir.environment();
    // A rule set in the developer's own shell could switch log lines on, and they would land in
    // the standard error that the tests compare exactly.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    return environment;
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void conventions_data();
    void conventions();
    void writeErrorsAreReported();
    void verboseLogsTheCorvelCategories();
    void qtOptionsReachQt();
    void listsTheSavedProjects();
    void listingsMarkTheOneInUse();
    void helpLinesFitEightyColumns();
};

void tst_CommandLine::conventions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("firstLine");

    const QString usage = "Usage: corvel [OPTIONS] [COMMAND [ARGUMENTS]]";
    // The two literals are joined by the compiler, so CORVEL_VERSION has to be defined as a quoted
    // string.
    const QString version = "corvel " CORVEL_VERSION;
    const QString missing = "/nonexistent/gcloud";
    // In these rows exit code 2 means that the command line itself is wrong, and the message ends
    // by pointing to a --help. Code 1 means that a well-formed request cannot be carried out. exec
    // passes on the code of the command it ran, such as 7, and gives 127 when that command cannot
    // be run.
    const struct {
        // A first word of @missing or @adc is not passed to corvel: conventions() removes it and
        // sets an environment variable in its place.
        QStringList arguments;
        int exitCode;
        // Either "stdout" or "stderr", with the other stream expected to be empty, or "none" when
        // both must be.
        const char *stream;
        // For "stderr" this is the whole answer, for "stdout" just its first line, so text further
        // down a help page can change without touching the table.
        QString firstLine;
    } rows[] = {
        {{"--help"}, 0, "stdout", usage},
        {{"-h"}, 0, "stdout", usage},
        {{"help"}, 0, "stdout", usage},
        {{"--version"}, 0, "stdout", version},
        {{"-V"}, 0, "stdout", version},
        {{"-v"}, 0, "stdout", version},
        {{"--x"}, 2, "stderr", "corvel: unknown option '--x'; try 'corvel --help'"},
        {{"-x"}, 2, "stderr", "corvel: unknown option '-x'; try 'corvel --help'"},
        {{"--version=2"},
         2,
         "stderr",
         "corvel: unexpected value after '--version'; try 'corvel --help'"},
        {{"frobnicate"}, 2, "stderr", "corvel: unknown command 'frobnicate'; try 'corvel --help'"},
        {{"help", "frobnicate"},
         2,
         "stderr",
         "corvel: unknown command 'frobnicate'; try 'corvel --help'"},
        {{"-platform"},
         2,
         "stderr",
         "corvel: missing value after '-platform'; try 'corvel --help'"},
        {{"-platform", "offscreen", "status"},
         2,
         "stderr",
         "corvel: '-platform' is an option of the tray application, not of 'corvel status'; try "
         "'corvel --help'"},
        {{"status"}, 0, "stdout", "dev · p-dev · me@example.com"},
        {{"status", "--help"}, 0, "stdout", "Usage: corvel status [--json | --format TEMPLATE]"},
        {{"help", "status"}, 0, "stdout", "Usage: corvel status [--json | --format TEMPLATE]"},
        {{"status", "--yaml"},
         2,
         "stderr",
         "corvel status: unknown option '--yaml'; try 'corvel status --help'"},
        {{"status", "--format"},
         2,
         "stderr",
         "corvel status: missing value after '--format'; try 'corvel status --help'"},
        {{"status", "--format", "{projcet}"},
         2,
         "stderr",
         "corvel status: unknown field '{projcet}' in the template; the fields are configuration, "
         "project, account, impersonation, region, zone, adc, quota_project, rule, rule_color, "
         "rule_match, auth; try 'corvel status --help'"},
        {{"status", "--format", "{project}"}, 0, "stdout", "p-dev"},
        {{"init"},
         2,
         "stderr",
         "corvel init: missing shell (bash, zsh or fish); try 'corvel init --help'"},
        {{"init", "tcsh"},
         2,
         "stderr",
         "corvel init: unknown shell 'tcsh' (bash, zsh or fish); try 'corvel init --help'"},
        {{"init", "bash"},
         0,
         "stdout",
         "# Corvel's shell integration for bash, printed by `corvel init bash`. Load it"},
        {{"init", "--help"}, 0, "stdout", "Usage: corvel init bash|zsh|fish"},
        {{"use", "--global"}, 2, "stderr", "corvel use: missing NAME; try 'corvel use --help'"},
        {{"stauts"},
         2,
         "stderr",
         "corvel: unknown command 'stauts' (did you mean 'status'?); try 'corvel --help'"},
        {{"help", "exce"},
         2,
         "stderr",
         "corvel: unknown command 'exce' (did you mean 'exec'?); try 'corvel --help'"},
        {{"help", "--help"}, 0, "stdout", "Usage: corvel help [COMMAND]"},
        {{"help", "exec"},
         0,
         "stdout",
         "Usage: corvel exec CONFIGURATION [OPTIONS] -- COMMAND [ARGUMENT...]"},
        {{"exec", "nosuch", "--", "true"},
         1,
         "stderr",
         "corvel exec: no configuration named 'nosuch'; the configurations are: default, dev"},
        {{"exec", "dev"},
         2,
         "stderr",
         "corvel exec: missing '--' and the command to run; try 'corvel exec --help'"},
        {{"exec", "dev", "--account", "you@example.com", "--", "true"},
         1,
         "stderr",
         "corvel exec: 'you@example.com' has not signed in to gcloud, nor has any account "
         "(gcloud auth login)"},
        {{"exec", "dev", "--", "/nonexistent/command"},
         127,
         "stderr",
         "corvel exec: cannot run '/nonexistent/command': No such file or directory"},
        {{"exec", "dev", "--", "sh", "-c", "exit 7"}, 7, "none", QString()},
        {{"@adc", "exec", "--adc", "dev", "--", "true"},
         1,
         "stderr",
         "corvel exec: cannot pin the application default credentials: the client libraries read "
         "one file per user (/nonexistent/adc.json), which 'gcloud auth application-default "
         "login' rewrites for every process; give the command a credentials file of its own in "
         "GOOGLE_APPLICATION_CREDENTIALS"},
        {{"project", "--check", "Bad_Proj"},
         1,
         "stderr",
         "corvel project: 'Bad_Proj' is not a project id gcloud accepts: a project id is 1 to 63 "
         "lowercase letters, digits and hyphens, not starting or ending with a hyphen, "
         "optionally after a domain and a colon (example.com:my-project)"},
        {{"impersonate", "--check", "not-an-email"},
         1,
         "stderr",
         "corvel impersonate: 'not-an-email' is not a service account's email "
         "(NAME@PROJECT.iam.gserviceaccount.com, or several joined by commas for a delegation "
         "chain)"},
        {{"use", "-x"}, 2, "stderr", "corvel use: unknown option '-x'; try 'corvel use --help'"},
        {{"use", "nosuch"},
         1,
         "stderr",
         "corvel use: no configuration named 'nosuch'; the configurations are: default, dev"},
        {{"use", "--", "-x"},
         1,
         "stderr",
         "corvel use: '-x' cannot be a configuration: it would be taken for an option"},
        {{"use", "--check", "default"}, 0, "none", QString()},
        {{"use", "default"},
         1,
         "stderr",
         "corvel use: this shell has no Corvel integration to change; load it with 'corvel init' "
         "(see 'corvel init --help'), or use --global"},
        {{"use", "--check", "--global", "dev"},
         2,
         "stderr",
         "corvel use: --check and --global do not go together; try 'corvel use --help'"},
        {{"account", "--check", "me@example.com"},
         1,
         "stderr",
         "corvel account: 'me@example.com' has not signed in to gcloud, nor has any account "
         "(gcloud auth login)"},
        {{"project", "--check", "my-project"}, 0, "none", QString()},
        {{"list", "configurations"}, 0, "stdout", "default"},
        {{"list", "things"},
         2,
         "stderr",
         "corvel list: cannot list 'things' (configurations, accounts or projects); try 'corvel "
         "list --help'"},
        {{"popup", "--bogus"},
         2,
         "stderr",
         "corvel popup: unknown option '--bogus'; try 'corvel popup --help'"},
        {{"@missing", "status"},
         1,
         "stderr",
         "corvel status: gcloud's configuration directory " + missing +
             " (CLOUDSDK_CONFIG) does not exist"},
        {{"@missing", "use", "--check", "dev"},
         1,
         "stderr",
         "corvel use: gcloud's configuration directory " + missing +
             " (CLOUDSDK_CONFIG) does not exist"},
    };
    // The arguments are passed through "%s" because addRow() takes a format string, in which a
    // percent sign among them would be interpreted.
    for (const auto &row : rows)
        QTest::addRow("%s", qPrintable(row.arguments.join(u' ')))
            << row.arguments << row.exitCode << QString::fromLatin1(row.stream) << row.firstLine;

    // Each command, given a word more than it takes, refuses it in the same words.
    const QList<QStringList> everyCommand{
        {"status"},
        {"init", "bash"},
        {"list", "configurations"},
        {"open", "run"},
        {"use", "dev"},
        {"project", "p-dev"},
        {"account", "me@example.com"},
        {"impersonate", "sa@p-dev.iam.gserviceaccount.com"},
        {"help", "status"},
        {"popup"},
    };
    // For example {"init", "bash"} runs as "corvel init bash extra" and must exit with 2 and say
    // "corvel init: unexpected argument 'extra'; try 'corvel init --help'". Only the first word
    // goes into the name, as the messages name the command without its arguments. exec has no
    // entry because words after its command are that command's own arguments.
    for (const QStringList &taken : everyCommand) {
        const QString name = "corvel " + taken.first();
        const QStringList arguments = taken + QStringList{"extra"};
        QTest::addRow("%s", qPrintable(arguments.join(u' ')))
            << arguments << 2 << "stderr"
            << name + ": unexpected argument 'extra'; try '" + name + " --help'";
    }
}

void tst_CommandLine::conventions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stream);
    QFETCH(QString, firstLine);

    TempGCloudDir dir;
    QProcessEnvironment environment = withConfigurations(dir);
    // value(0) gives an empty string for an empty list, where first() would not be allowed. The
    // marker has to be removed before the run, or corvel would take it for a command.
    if (arguments.value(0) == u"@missing") {
        environment.insert(QStringLiteral("CLOUDSDK_CONFIG"),
                           QStringLiteral("/nonexistent/gcloud"));
        arguments.removeFirst();
    }
    // Looked at after @missing has been removed, so a row could use both markers, in that order.
    if (arguments.value(0) == u"@adc") {
        environment.insert(QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"),
                           QStringLiteral("/nonexistent/adc.json"));
        arguments.removeFirst();
    }
    const Run run = runCorvel(arguments, environment);
    QCOMPARE(run.exitCode, exitCode);
    // For "none" these two are chosen as for "stderr", but that case returns below before either
    // is used.
    const QString answer = stream == u"stdout" ? run.stdOut : run.stdErr;
    const QString other = stream == u"stdout" ? run.stdErr : run.stdOut;
    if (stream == u"none") {
        QCOMPARE(run.stdOut, QString());
        QCOMPARE(run.stdErr, QString());
        return;
    }
    // Takes the text before the first newline.
    QCOMPARE(answer.section(u'\n', 0, 0), firstLine);
    // Nothing may leak to the other stream, so a script that captures the answer gets no stray
    // messages.
    QCOMPARE(other, QString());
    // An error is one line, never the usage after it.
    if (stream == u"stderr")
        QCOMPARE(answer, firstLine + u'\n');
}

void tst_CommandLine::writeErrorsAreReported()
{
    TempGCloudDir dir;
    const QProcessEnvironment environment = withConfigurations(dir);
    for (const QStringList &arguments : {QStringList{"status"}, QStringList{"status", "--json"},
                                         QStringList{"--help"}, QStringList{"init", "zsh"}}) {
        // Every write to /dev/full fails with "no space left", as on a full disk. Only standard
        // output is sent there, so the error message can still be read from standard error.
        const Run run = runCorvel(arguments, environment, QStringLiteral("/dev/full"));
        // The four uses print a plain line, JSON, a help text and a shell script. A use that
        // ignored the result of its write would exit with 0 here.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.stdErr, QString("corvel: cannot write the output: No space left on device\n"));
    }
}

void tst_CommandLine::verboseLogsTheCorvelCategories()
{
    // A file that cannot be read: the error line always, the log's line about
    // it (corvel.files) only in the detail --verbose turns on.
    TempGCloudDir dir;
    QProcessEnvironment environment = withConfigurations(dir);
    // Replaces the dev file written by withConfigurations(), so it has to come after that call.
    // The lone byte \xe9 followed by a newline is not valid UTF-8, which makes the file unreadable
    // as text although it can be opened.
    dir.writeConfiguration("dev", "[core]\nproject = caf\xe9\n");
    const QString error =
        "corvel status: Could not read config file: " + dir.filePath("configurations/config_dev") +
        "\n";
    // Compared as a whole: without --verbose the log line must not appear.
    const Run quiet = runCorvel({"status"}, environment);
    QCOMPARE(quiet.exitCode, 1);
    QCOMPARE(quiet.stdErr, error);
    const Run verbose = runCorvel({"--verbose", "status"}, environment);
    QCOMPARE(verbose.exitCode, 1);
    // The log line comes first and the same error as in the quiet run comes last. Only the start
    // of the log line is checked, so the rest of its wording is free to change.
    QVERIFY2(verbose.stdErr.startsWith("corvel.files: cannot read"), qPrintable(verbose.stdErr));
    QVERIFY(verbose.stdErr.endsWith(error));
}

void tst_CommandLine::qtOptionsReachQt()
{
    // Neither a display nor QT_QPA_PLATFORM: only the option can make this draw.
    TempGCloudDir dir;
    QProcessEnvironment environment = withConfigurations(dir);
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QTemporaryDir out;
    const QString picture = out.filePath("popup.png");
    // The Qt options stand before the command, as in the table's "-platform offscreen status",
    // which is refused; popup draws a window and so accepts them.
    const Run run =
        runCorvel({"-platform", "offscreen", "-style", "Fusion", "popup", "--screenshot", picture},
                  environment);
    // Checked this way instead of with QCOMPARE so that a failure shows what the process wrote to
    // standard error.
    QVERIFY2(run.exitCode == 0, qPrintable(run.stdErr));
    // size() is 0 for a file that does not exist, so this covers both a missing and an empty
    // picture.
    QVERIFY(QFileInfo(picture).size() > 0);
}

void tst_CommandLine::listsTheSavedProjects()
{
    TempGCloudDir dir;
    QProcessEnvironment environment = withConfigurations(dir);
    QTemporaryDir cache;
    // An empty directory of its own keeps a project list saved by a real Corvel on this machine
    // out of the test.
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    // Has to run before the file below is written, as it checks the answer when nothing has been
    // saved.
    QCOMPARE(runCorvel({"list", "projects"}, environment).stdErr,
             QString("corvel list: no project list for me@example.com yet: the tray application "
                     "saves one when it has fetched the projects\n"));

    QVERIFY(QDir(cache.path()).mkpath("corvel"));
    QFile list(cache.filePath("corvel/projects.json"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The account matches the one in dev, which is what makes the list apply. The literal is raw,
    // so "Two\nlines" reaches the file as a JSON escape and becomes a real newline only when
    // parsed.
    list.write(R"({"account":"me@example.com","fetchedAt":"2026-12-18T14:05:00Z","projects":[)"
               R"({"projectId":"p-one","name":"Project One","projectNumber":"1"},)"
               R"({"projectId":"p-two","name":"Two\nlines"}]})");
    // Writes out what is still buffered; the child process might otherwise find an incomplete
    // file.
    list.close();
    const Run described = runCorvel({"list", "--descriptions", "projects"}, environment);
    QCOMPARE(described.exitCode, 0);
    // One project a line, with a tab between id and name. The newline inside the second name comes
    // out as a space, since it would otherwise split the entry in two.
    QCOMPARE(described.stdOut, QString("p-one\tProject One\np-two\tTwo lines\n"));
    QCOMPARE(runCorvel({"list", "projects"}, environment).stdOut, QString("p-one\np-two\n"));
    // The list of another account does not apply to this terminal's.
    QProcessEnvironment other = environment;
    other.insert(QStringLiteral("CLOUDSDK_CORE_ACCOUNT"), QStringLiteral("you@example.com"));
    QCOMPARE(runCorvel({"list", "projects"}, other).exitCode, 1);
    // A project the list does not hold is pointed out, not refused.
    const Run unknown = runCorvel({"project", "--check", "p-three"}, environment);
    // The id is well formed, so the check passes and the note goes to standard error. A malformed
    // id such as Bad_Proj in the table exits with 1.
    QCOMPARE(unknown.exitCode, 0);
    QCOMPARE(unknown.stdErr, QString("corvel project: note: 'p-three' is not among the 2 projects "
                                     "the tray application fetched last\n"));
}

void tst_CommandLine::listingsMarkTheOneInUse()
{
    TempGCloudDir dir;
    QProcessEnvironment environment = withConfigurations(dir);
    QTemporaryDir cache;
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    const Run configurations = runCorvel({"use"}, environment);
    QCOMPARE(configurations.exitCode, 0);
    // The active one has "* " before it and the others two spaces, which keeps the names in line.
    QCOMPARE(configurations.stdOut, QString("  default\n* dev\n"));
    // A shell that chose its own is marked so.
    QProcessEnvironment pinned = environment;
    // This variable wins over the active_config file, so the mark moves from dev to default, and
    // "(this shell)" tells that the choice does not come from the file.
    pinned.insert(QStringLiteral("CLOUDSDK_ACTIVE_CONFIG_NAME"), QStringLiteral("default"));
    QCOMPARE(runCorvel({"use"}, pinned).stdOut, QString("* default  (this shell)\n  dev\n"));

    // Projects from the saved list; the one in use first when it is not in it.
    QVERIFY(QDir(cache.path()).mkpath("corvel"));
    QFile list(cache.filePath("corvel/projects.json"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Unlike the list in the test above, this one holds p-dev, so the project in use is marked in
    // its place.
    list.write(R"({"account":"me@example.com","fetchedAt":"2026-12-18T14:05:00Z","projects":[)"
               R"({"projectId":"p-dev","name":"Dev"},{"projectId":"p-two","name":"Two"}]})");
    list.close();
    QCOMPARE(runCorvel({"project"}, environment).stdOut, QString("* p-dev\n  p-two\n"));
    QProcessEnvironment other = environment;
    // p-other is not in the saved list. It is put on top, so the listing shows the project in use
    // even when it was never fetched.
    other.insert(QStringLiteral("CLOUDSDK_CORE_PROJECT"), QStringLiteral("p-other"));
    QCOMPARE(runCorvel({"project"}, other).stdOut,
             QString("* p-other  (this shell)\n  p-dev\n  p-two\n"));
    // No account has signed in: the account set is listed, marked.
    QCOMPARE(runCorvel({"account"}, environment).stdOut, QString("* me@example.com\n"));
    // Neither configuration sets a service account. The explanation goes to standard error and
    // standard output stays empty, so a caller reading the list gets no entries.
    const Run none = runCorvel({"impersonate"}, environment);
    QCOMPARE(none.stdOut, QString());
    QCOMPARE(none.stdErr, QString("corvel impersonate: no service account to list\n"));
}

// Every help fits a terminal of 80 columns.
void tst_CommandLine::helpLinesFitEightyColumns()
{
    TempGCloudDir dir;
    const QProcessEnvironment environment = withConfigurations(dir);
    for (const QString command : {"", "status", "init", "use", "project", "account", "impersonate",
                                  "exec", "list", "help"}) {
        // The empty name stands for the general help. It needs a list of its own, as an empty
        // string would otherwise be passed as a real argument.
        const QStringList arguments =
            command.isEmpty() ? QStringList{"--help"} : QStringList{command, "--help"};
        const Run run = runCorvel(arguments, environment);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.stdOut.startsWith("Usage: corvel"));
        // The text after the last newline is an empty line, which passes. size() counts UTF-16
        // units, which equals columns for characters one column wide.
        for (const QString &line : run.stdOut.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(command + ": " + line));
    }
}

// Runs without a GUI application, so the tests need no display themselves; the popup is drawn in
// the child process.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
