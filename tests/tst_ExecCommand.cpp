/*
 * Checks a command-line program's exec subcommand from both ends: by starting the built executable
 * in temporary gcloud directories, and by calling the function that pins the environment directly.
 * The process tests write configurations first, then start the executable and compare its exit
 * code and output. Two kinds of side effect are watched as well: a snapshot of gcloud's files
 * taken before and after a run, and a marker file that exists only once the wrapped command has
 * run.
 */
#include "Commands/ExecCommand.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/ContextRule.h"
#include "TempGCloudDir.h"
#include "TempPreferences.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

// `corvel exec` on the real executable, with the real gcloud inside it.
namespace {

// An exitCode of -1 means no normal exit, which no ordinary exit status from 0 to 255 can be
// mistaken for.
struct Run {
    int exitCode = -1;
    QString stdOut;
    QString stdErr;
};

Run runCorvel(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // With no input to read, a question cannot hang the test, and the refusals that expect no
    // terminal get none.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(CORVEL_BINARY), arguments);
    // This is also false when the executable could not be started, so a missing binary ends the
    // whole test program here rather than giving an empty Run.
    if (!process.waitForFinished(120000))
        qFatal("corvel %s did not finish", qPrintable(arguments.join(u' ')));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// What gcloud keeps of the context: the active configuration's name and each
// configuration's file, with its time (gcloud's logs are not part of it).
std::map<QString, QString> contextFiles(const TempGCloudDir &dir)
{
    // Sorted by path, so two snapshots compare equal whatever order the directory listing came in.
    std::map<QString, QString> files;
    QStringList paths{dir.filePath("active_config")};
    for (QDirIterator it(dir.filePath("configurations"), QDir::Files); it.hasNext();)
        paths.append(it.next());
    for (const QString &path : paths) {
        QFile file(path);
        // A file that cannot be opened gets no entry, so one that appears or vanishes between two
        // snapshots makes them differ.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The time catches a file rewritten with the same content: "other@" followed by a later
        // time no longer matches.
        files[path] = QString::fromUtf8(file.readAll()) + u'@' +
                      QFileInfo(path).lastModified().toString(Qt::ISODateWithMs);
    }
    return files;
}

} // namespace

class tst_ExecCommand : public QObject {
    Q_OBJECT
private slots:
    void commandRunsInTheConfigurationWhateverIsActive();
    void pinsReplaceWhatTheShellChose();
    void unknownNamesAndRulesRunNothing();
};

void tst_ExecCommand::commandRunsInTheConfigurationWhateverIsActive()
{
    SKIP_WITHOUT_GCLOUD();
    TempGCloudDir dir;
    dir.writeConfiguration("default", "[core]\nproject = p-default\n");
    dir.writeConfiguration("other", "[core]\nproject = p-other\n");
    dir.writeActiveConfig("other");
    const auto before = contextFiles(dir);
    // This shell had chosen a project of its own: exec's context wins.
    QProcessEnvironment environment = dir.environment();
    environment.insert("CLOUDSDK_CORE_PROJECT", "p-shell");

    // Three projects compete: p-other from the active configuration, p-shell from the environment
    // and p-default from the named one. Only the last can print p-default.
    const Run run = runCorvel({"exec", "default", "--", "gcloud", "config", "get-value", "project"},
                              environment);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.stdOut, QString("p-default\n"));
    // The active configuration stays the other, and no file of gcloud's changed.
    QCOMPARE(dir.gcloud({"config", "get-value", "project"}).stdOut, QString("p-other\n"));
    // The snapshots also span the plain gcloud read just above, so that read must leave these
    // files alone too.
    QCOMPARE(contextFiles(dir), before);

    // An explicit --project beats the named configuration's own value, here p-other, and an id
    // with a domain passes the check.
    const Run given = runCorvel({"exec", "other", "--project", "example.com:my-proj", "--",
                                 "gcloud", "config", "get-value", "project"},
                                dir.environment());
    QCOMPARE(given.exitCode, 0);
    QCOMPARE(given.stdOut, QString("example.com:my-proj\n"));
    // gcloud's own exit status comes back.
    QCOMPARE(runCorvel({"exec", "default", "--", "gcloud", "config", "get-value", "--bogus"},
                       dir.environment())
                 .exitCode,
             2);
}

void tst_ExecCommand::pinsReplaceWhatTheShellChose()
{
    // Starts empty, not as a copy of the test's own environment, so the variables below are the
    // only input.
    QProcessEnvironment shell;
    shell.insert("PATH", "/usr/bin");
    shell.insert("CLOUDSDK_CORE_PROJECT", "p-shell");
    shell.insert("GOOGLE_CLOUD_PROJECT", "p-shell");
    shell.insert("CLOUDSDK_CORE_ACCOUNT", "shell@example.com");
    shell.insert("CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT", "sa@p.iam.gserviceaccount.com");
    // No impersonation is given here, which is what the check for a removed variable relies on.
    const QProcessEnvironment pinned = ExecCommand::pinned(
        shell, {.configuration = "prod", .project = "p-prod", .account = "me@example.com"});
    QCOMPARE(pinned.value("CLOUDSDK_ACTIVE_CONFIG_NAME"), "prod");
    QCOMPARE(pinned.value("CLOUDSDK_CORE_PROJECT"), "p-prod");
    QCOMPARE(pinned.value("GOOGLE_CLOUD_PROJECT"), "p-prod");
    QCOMPARE(pinned.value("CLOUDSDK_CORE_ACCOUNT"), "me@example.com");
    // Not set by the configuration: not left to the shell's choice either.
    QVERIFY(!pinned.contains("CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT"));
    QCOMPARE(pinned.value("PATH"), "/usr/bin");
}

void tst_ExecCommand::unknownNamesAndRulesRunNothing()
{
    TempGCloudDir dir;
    dir.writeConfiguration("default", "[core]\nproject = p-default\n");
    dir.writeConfiguration("prod-eu", "[core]\nproject = prod-proj-9\n");
    dir.writeActiveConfig("default");
    TempPreferences preferences;
    preferences.open()->setObject(SettingsStore::contextRulesKey,
                                  ContextRule::encode({ContextRule::suggested()}));
    QProcessEnvironment environment = dir.environment();
    environment.insert("CORVEL_PREFERENCES_FILE", preferences.filePath());
    QTemporaryDir scratch;
    // The wrapped command is a touch of this path, so the file's absence shows that nothing was
    // run.
    const QString marker = scratch.filePath("ran");
    const QStringList touch{"--", "touch", marker};

    // The first three rows fail on a name or value, the last two on the rule. In the last,
    // p-default would not match *prod*; the given my-prod does, so the rule is applied to the
    // project in effect.
    const struct {
        QStringList arguments;
        QString error;
    } refused[] = {
        {QStringList{"exec", "nosuch"} + touch,
         "corvel exec: no configuration named 'nosuch'; the configurations are: default, "
         "prod-eu\n"},
        {QStringList{"exec", "default", "--project", "UPPER-case"} + touch,
         "corvel exec: 'UPPER-case' is not a project id gcloud accepts: a project id is 1 to 63 "
         "lowercase letters, digits and hyphens, not starting or ending with a hyphen, "
         "optionally after a domain and a colon (example.com:my-project)\n"},
        {QStringList{"exec", "default", "--impersonate", "nobody"} + touch,
         "corvel exec: 'nobody' is not a service account's email "
         "(NAME@PROJECT.iam.gserviceaccount.com, or several joined by commas for a delegation "
         "chain)\n"},
        // A context whose rule asks first, and no terminal to ask on.
        {QStringList{"exec", "prod-eu"} + touch,
         "corvel exec: not run: project prod-proj-9 matches *prod*, whose rule asks first, and "
         "there is no terminal to ask on; add --yes to run it anyway\n"},
        {QStringList{"exec", "default", "--project", "my-prod"} + touch,
         "corvel exec: not run: project my-prod matches *prod*, whose rule asks first, and "
         "there is no terminal to ask on; add --yes to run it anyway\n"},
    };
    // The rows share one marker, which works because no row may create it.
    for (const auto &row : refused) {
        const Run run = runCorvel(row.arguments, environment);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.stdErr, row.error);
        QVERIFY(!QFileInfo::exists(marker));
    }
    // The same command as the refused prod-eu row, plus --yes: the exit code goes from 1 to 0. The
    // marker appearing now also proves that the touch works, so its earlier absence meant
    // something.
    const Run yes = runCorvel(QStringList{"exec", "prod-eu", "--yes"} + touch, environment);
    QCOMPARE(yes.stdErr, QString());
    QCOMPARE(yes.exitCode, 0);
    QVERIFY(QFileInfo::exists(marker));
}

QTEST_GUILESS_MAIN(tst_ExecCommand)
#include "tst_ExecCommand.moc"
