/*
 * Runs the corvel program as a separate process and checks what its status command prints, its
 * exit code and its standard error. Two tests put the same gcloud directory and environment before
 * corvel and the real gcloud and compare the JSON of both; the others write small configuration
 * files by hand and compare with fixed text. The setup step builds a template directory and a
 * private gcloud installation once, and the environment test copies that template for its rows so
 * that one row cannot disturb the next. The remaining tests make their own temporary directories
 * and do not depend on each other.
 */
#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudInstallation.h"
#include "CorvelRun.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/InertText.h"
#include "TempGCloudDir.h"
#include "TempPreferences.h"
#include "UnusableFile.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sqlite3.h>

namespace {

using Variables = QList<std::pair<QString, QString>>;

// Maps each path by swapping the prefix: with from = "/a", the source
// "/a/configurations/config_dev" keeps "/configurations/config_dev" after mid(2) and lands under
// to. So from must come without a trailing slash, or the separator is lost. QFile::copy does not
// overwrite, so the target should be new.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // AllEntries alone leaves out dot files, so Hidden is asked for as well.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        // Directories are made explicitly because QFile::copy handles files only and does not
        // create the parents of its target; this also keeps empty directories.
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

// A gcloud installation of its own, so that the installation-wide properties
// file can be written without touching the real one: the SDK's own script in
// bin/, the ".install" marker, and links into the real SDK for everything
// else. gcloud takes as its root the nearest directory with ".install" above
// its own (real, not linked) code directory, so the directories on the way
// down to googlecloudsdk/core are real here and only their entries are links.
class InstallationCopy {
public:
    // Returns false if the script cannot be copied or the properties file cannot be opened. The
    // given properties become the installation-wide layer, the one below a configuration's own
    // values.
    bool make(const QString &realRoot, const QByteArray &properties)
    {
        const QString root = m_dir.path();
        QDir(root).mkpath(".install");
        QDir(root).mkpath("bin");
        // Copied rather than linked so that the script really lies under this root; QFile::copy
        // carries the permissions over, so it stays executable.
        if (!QFile::copy(realRoot + "/bin/gcloud", root + "/bin/gcloud"))
            return false;
        QFile::link(realRoot + "/platform", root + "/platform");
        QFile::link(realRoot + "/VERSION", root + "/VERSION");
        QString real = realRoot + "/lib";
        QString mine = root + "/lib";
        // Walks down one level per round. Round one makes lib and links its entries except
        // googlecloudsdk, round two makes lib/googlecloudsdk and links its entries except core,
        // and round three makes core and links everything in it, as no entry has an empty name.
        for (const QString &step : {QString("googlecloudsdk"), QString("core"), QString()}) {
            QDir().mkpath(mine);
            for (const QString &entry :
                 QDir(real).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                // The entry on the way down is left out here because the next round makes it as a
                // real directory. A link in its place would lead back into the real SDK, and
                // gcloud would then find that root.
                if (entry != step)
                    QFile::link(real + '/' + entry, mine + '/' + entry);
            }
            real += '/' + step;
            mine += '/' + step;
        }
        // No link named properties was made above, so this creates a new file in the temporary
        // root and cannot write through to the real SDK. It is flushed and closed when file goes
        // out of scope.
        QFile file(root + "/properties");
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(properties);
        return true;
    }
    // Put first on PATH by the environment test, so that a gcloud looked up by name is this copy.
    QString bin() const { return m_dir.filePath("bin"); }
    QString root() const { return m_dir.path(); }

private:
    // Removed together with the object. The removal deletes the links themselves and does not
    // follow them into the real SDK.
    QTemporaryDir m_dir;
};

// Runs the given gcloud commands at the same time and returns their outputs.
QList<QByteArray> runGcloudTogether(const QString &gcloud, const QProcessEnvironment &environment,
                                    const QList<QStringList> &commands)
{
    // QProcess can be neither copied nor moved, so the vector holds pointers. The first loop
    // starts the processes and the second waits for them, which makes the total time about that of
    // the slowest command instead of the sum.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &arguments : commands) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // With no input to read, a command that asks a question gets end of file instead of
        // waiting for an answer.
        process->setStandardInputFile(QProcess::nullDevice());
        process->start(gcloud, arguments);
        processes.push_back(std::move(process));
    }
    QList<QByteArray> outputs;
    // Waits in the order of the commands, so outputs[i] belongs to commands[i] whichever finishes
    // first. A failed command is only warned about and still adds its output, which keeps the
    // indexes valid; the caller's comparisons then fail on the content.
    for (const auto &process : processes) {
        if (!process->waitForFinished(60000) || process->exitCode() != 0)
            qWarning("gcloud failed: %s", process->readAllStandardError().constData());
        outputs.append(process->readAllStandardOutput());
    }
    return outputs;
}

// gcloud leaves an unset property out of its JSON, which reads as undefined, while corvel writes
// an explicit null. QJsonValue treats the two as different, so the gcloud side is brought to null
// before comparing. Other values pass through unchanged.
QJsonValue nullable(const QJsonValue &value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

// Adds one row to credentials.db, creating the file and the table on the first call; IF NOT EXISTS
// lets a second call add to the same table. The address is the primary key, so one directory takes
// each address once, and it is pasted between single quotes, so it must contain none.
void addCredential(const TempGCloudDir &dir, const QString &accountId)
{
    sqlite3 *db = nullptr;
    sqlite3_open(dir.filePath("credentials.db").toUtf8().constData(), &db);
    const QByteArray sql =
        "CREATE TABLE IF NOT EXISTS credentials (account_id TEXT PRIMARY KEY, value BLOB);"
        "INSERT INTO credentials VALUES ('" +
        accountId.toUtf8() + "', x'00');";
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

// Qt Test calls initTestCase once before the other slots and runs a slot once per row where a slot
// of the same name ending in _data exists. The members below are filled by initTestCase and used
// by environmentAgreesWithGcloud, which copies the template and changes only the copy.
class tst_StatusCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void agreesWithGcloud();
    void environmentAgreesWithGcloud_data();
    void environmentAgreesWithGcloud();
    void lineAndOptions();
    void readErrorGoesToStandardError();
    void environmentIsMarkedOnTheLine();
    void formatShowsFieldsAndTheirSources();
    void lineReadsOnlyTheActiveConfiguration();
    void missingDirectoryIsOneLine();
    void theRuleThatAppliesIsReported();
    void jsonIsLaidOutAsQJsonDocumentLaysItOut();
    void unusableSettingsFileIsOneLineAtOnce_data();
    void unusableSettingsFileIsOneLineAtOnce();
    void hostileValuesReachTheTerminalInert();

private:
    // Configurations default, dev and prod (active) made by the real gcloud,
    // copied afresh for each case.
    TempGCloudDir m_template;
    // Kept for the life of the test object, since each row of the environment test runs gcloud
    // from it.
    InstallationCopy m_installation;
    // Set as the last step of initTestCase, so true means that both the template and the
    // installation are complete.
    bool m_haveTemplate = false;
};

// Without gcloud it returns early and leaves the template unmade, so that the tests needing no
// gcloud can still run.
void tst_StatusCommand::initTestCase()
{
    if (TempGCloudDir::gcloudPath().isEmpty())
        return;
    // Ends the whole program on a failed command: QVERIFY inside a lambda would leave only the
    // lambda, and the setup would go on with a half-made template.
    const auto gcloud = [&](const QStringList &arguments) {
        const auto run = m_template.gcloud(arguments);
        if (run.exitCode != 0)
            qFatal("%s: %s", qPrintable(arguments.join(' ')), qPrintable(run.stdErr));
    };
    // Creating a configuration also activates it, so the set commands that follow go into the new
    // one. The order therefore matters: dev gets its project and account, default its project, and
    // prod, created last, stays active.
    gcloud({"config", "configurations", "create", "dev"});
    gcloud({"config", "set", "project", "p-dev"});
    gcloud({"config", "set", "account", "me@example.com"});
    gcloud({"config", "configurations", "activate", "default"});
    gcloud({"config", "set", "project", "alpha-proj-123"});
    gcloud({"config", "configurations", "create", "prod"});
    gcloud({"config", "set", "project", "p-prod"});
    // Offline, gcloud refuses to set these two (it validates them online).
    QFile file(m_template.filePath("configurations/config_dev"));
    // Appended as a section of its own. This works because the commands above wrote only core
    // properties into dev, so the file has no compute section yet.
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n[compute]\nregion = europe-west1\nzone = europe-west1-b\n");
    file.close();
    addCredential(m_template, "me@example.com");

    const auto realRoot = GCloudInstallation::root(TempGCloudDir::gcloudPath());
    QVERIFY2(realRoot, "the installed gcloud belongs to no SDK root with .install");
    // The account and region differ from those in the configurations, so a value taken from the
    // wrong layer shows. prod sets neither and must get both from here, while dev sets both and
    // must hide them.
    QVERIFY(m_installation.make(*realRoot, "[core]\naccount = site@example.com\n"
                                           "[compute]\nregion = inst-region\n"));
    m_haveTemplate = true;
}

// corvel status --json and the real gcloud, in the same environment, report
// the same configuration, properties and configurations; the sources say
// which layer each value came from.
void tst_StatusCommand::environmentAgreesWithGcloud_data()
{
    QTest::addColumn<Variables>("variables");
    // Names how the gcloud directory is prepared: empty for a plain copy of the template, "home"
    // for a copy under .config/gcloud, "continuation" and "newline" for a copy changed afterwards,
    // and "legacy" for a lone properties file.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("sources"); // "key=source" for every value that is set

    // What the active configuration prod gives with no override: its file sets only the project,
    // so account and region come from the installation. Zone is set nowhere and is therefore not
    // listed.
    const QStringList prod{"activeConfiguration=configuration", "project=configuration",
                           "account=installation", "region=installation"};
    const QStringList dev{"activeConfiguration=environment", "project=configuration",
                          "account=configuration", "region=configuration", "zone=configuration"};
    // Returns a copy of the list with some entries replaced. On prod, "project=environment"
    // removes "project=configuration" and is appended, while "zone=environment" finds nothing to
    // remove and is only appended. The '=' in the comparison makes the whole key match, not just
    // its beginning.
    const auto with = [](QStringList sources, const QStringList &changes) {
        for (const QString &change : changes) {
            const QString key = change.section('=', 0, 0);
            sources.removeIf([&](const QString &entry) { return entry.startsWith(key + '='); });
            sources.append(change);
        }
        return sources;
    };
    const QString sa = "deploy@p.iam.gserviceaccount.com";

    QTest::newRow("no override") << Variables{} << "" << prod;
    QTest::newRow("configuration name")
        << Variables{{"CLOUDSDK_ACTIVE_CONFIG_NAME", "dev"}} << "" << dev;
    // With no file behind the name there is no configuration layer: project and zone are unset,
    // and only the installation's account and region remain.
    QTest::newRow("configuration name without a file")
        << Variables{{"CLOUDSDK_ACTIVE_CONFIG_NAME", "missing"}} << ""
        << QStringList{"activeConfiguration=environment", "account=installation",
                       "region=installation"};
    QTest::newRow("empty configuration name is unset")
        << Variables{{"CLOUDSDK_ACTIVE_CONFIG_NAME", ""}} << "" << prod;
    QTest::newRow("project") << Variables{{"CLOUDSDK_CORE_PROJECT", "env-proj"}} << ""
                             << with(prod, {"project=environment"});
    // Unlike an empty configuration name, an empty project counts as set: its source is the
    // environment, and the p-prod of the file does not come through.
    QTest::newRow("empty project")
        << Variables{{"CLOUDSDK_CORE_PROJECT", ""}} << "" << with(prod, {"project=environment"});
    QTest::newRow("account") << Variables{{"CLOUDSDK_CORE_ACCOUNT", "other@example.com"}} << ""
                             << with(prod, {"account=environment"});
    QTest::newRow("region and zone")
        << Variables{{"CLOUDSDK_COMPUTE_REGION", "r-env"}, {"CLOUDSDK_COMPUTE_ZONE", "z-env"}} << ""
        << with(prod, {"region=environment", "zone=environment"});
    QTest::newRow("impersonation") << Variables{{"CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT", sa}}
                                   << "" << with(prod, {"impersonatedServiceAccount=environment"});
    // Region is the one property with no variable here, so it must still come from dev although
    // everything around it is overridden.
    QTest::newRow("all combined") << Variables{{"CLOUDSDK_ACTIVE_CONFIG_NAME", "dev"},
                                               {"CLOUDSDK_CORE_PROJECT", "env-proj"},
                                               {"CLOUDSDK_CORE_ACCOUNT", "other@example.com"},
                                               {"CLOUDSDK_COMPUTE_ZONE", "z-env"},
                                               {"CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT", sa}}
                                  << ""
                                  << with(dev, {"project=environment", "account=environment",
                                                "zone=environment",
                                                "impersonatedServiceAccount=environment"});
    // The directory under $HOME then, as gcloud takes an empty value as unset.
    QTest::newRow("empty CLOUDSDK_CONFIG") << Variables{{"CLOUDSDK_CONFIG", ""}} << "home" << prod;
    // gcloud writes a value holding newlines as indented continuation lines.
    QTest::newRow("impersonation value with newlines")
        << Variables{} << "continuation"
        << with(prod, {"impersonatedServiceAccount=configuration"});
    // gcloud keeps the newline as part of the name: no configuration is active.
    QTest::newRow("active_config with a newline")
        << Variables{} << "newline"
        << QStringList{"activeConfiguration=configuration", "account=installation",
                       "region=installation"};
    // No active_config: gcloud moves the legacy properties into "default".
    QTest::newRow("legacy properties")
        << Variables{} << "legacy"
        << QStringList{"activeConfiguration=configuration", "project=configuration",
                       "account=installation", "region=installation"};
}

void tst_StatusCommand::environmentAgreesWithGcloud()
{
    SKIP_WITHOUT_GCLOUD();
    // Checked after the skip above, because without gcloud the flag is false for a good reason.
    QVERIFY(m_haveTemplate);
    QFETCH(Variables, variables);
    QFETCH(QString, layout);
    QFETCH(QStringList, sources);

    QTemporaryDir home;
    // With CLOUDSDK_CONFIG empty, gcloud falls back to .config/gcloud under HOME, so only the
    // "home" layout puts the copy there. The others use a path that is found only through the
    // variable.
    const QString directory =
        layout == "home" ? home.filePath(".config/gcloud") : home.filePath("gcloud");
    // The legacy directory starts with this file alone, with neither active_config nor a
    // configurations directory, which is the state that makes gcloud do its move.
    if (layout == "legacy") {
        QDir().mkpath(directory);
        QFile file(directory + "/properties");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[core]\nproject = legacy-proj\n");
    } else {
        copyTree(m_template.path(), directory);
    }

    QProcessEnvironment environment = m_template.environment();
    // Removes the overrides inherited from the shell that runs the tests, so that only those of
    // the row apply. Names containing DISABLE are kept. keys() returns a list of its own, so
    // removing inside the loop is fine.
    for (const QString &name : environment.keys()) {
        if (name.startsWith("CLOUDSDK_") && !name.contains("DISABLE"))
            environment.remove(name);
    }
    environment.remove("GOOGLE_APPLICATION_CREDENTIALS");
    environment.insert("CLOUDSDK_CONFIG", directory);
    environment.insert("HOME", home.path());
    environment.insert("PATH", m_installation.bin() + ':' + environment.value("PATH"));
    // Comes after the defaults above, so that a row can replace them: the "empty CLOUDSDK_CONFIG"
    // row overwrites the directory just inserted with an empty value.
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    const QString gcloud = m_installation.bin() + "/gcloud";
    // gcloud writes the value itself, so the file has its real continuation format. The value
    // contains what looks like a core section with another project; a reader that took those lines
    // for a section would report injected-proj instead of p-prod.
    if (layout == "continuation") {
        QProcess set;
        set.setProcessEnvironment(environment);
        set.start(gcloud, {"config", "set", "auth/impersonate_service_account",
                           "sa@x.iam.gserviceaccount.com\n[core]\nproject = injected-proj"});
        QVERIFY(set.waitForFinished(60000) && set.exitCode() == 0);
    }
    // Replaces the name prod from the template. A reader that trimmed the newline would pick dev,
    // which exists, and so report dev's values instead of those of the installation.
    if (layout == "newline") {
        QFile file(directory + "/active_config");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dev\n");
    }

    // Corvel first: gcloud may rewrite the directory (the legacy move).
    const CorvelRun status = runCorvel(environment, {"status", "--json"});
    QVERIFY2(status.exitCode == 0, qPrintable(status.stdErr));
    const QJsonObject ours = QJsonDocument::fromJson(status.stdOut).object();
    const QStringList listCommand{"config", "list", "--format=json"};
    const QList<QStringList> others{{"config", "configurations", "list", "--format=json"},
                                    {"info", "--format=json"}};
    QList<QByteArray> outputs;
    if (layout == "legacy") {
        // The move of the legacy file must not run three times at once.
        outputs = runGcloudTogether(gcloud, environment, {listCommand});
        // Appended after the list output, so that both branches give the same order: 0 is the
        // property list, 1 the configurations, 2 the info.
        outputs += runGcloudTogether(gcloud, environment, others);
    } else {
        outputs = runGcloudTogether(gcloud, environment, QList<QStringList>{listCommand} + others);
    }
    const QJsonObject list = QJsonDocument::fromJson(outputs[0]).object();
    const QJsonArray theirConfigurations = QJsonDocument::fromJson(outputs[1]).array();
    const QJsonObject info = QJsonDocument::fromJson(outputs[2]).object();
    // Shows first that gcloud really used the directory and the installation of this test;
    // otherwise agreement in the values below could come from the machine's own setup.
    QCOMPARE(info["config"]["paths"]["global_config_dir"].toString(), directory);
    QCOMPARE(info["config"]["paths"]["installation_properties_path"].toString(),
             m_installation.root() + "/properties");

    QCOMPARE(ours["activeConfiguration"], info["config"]["active_config_name"]);
    QCOMPARE(ours["project"], nullable(list["core"]["project"]));
    QCOMPARE(ours["account"], nullable(list["core"]["account"]));
    QCOMPARE(ours["region"], nullable(list["compute"]["region"]));
    QCOMPARE(ours["zone"], nullable(list["compute"]["zone"]));
    QCOMPARE(ours["impersonatedServiceAccount"],
             nullable(list["auth"]["impersonate_service_account"]));

    const QJsonArray ourConfigurations = ours["configurations"].toArray();
    // The loop compares by position, so the sizes must agree first, and the order of the
    // configurations is checked along with their content.
    QCOMPARE(ourConfigurations.size(), theirConfigurations.size());
    for (qsizetype i = 0; i < theirConfigurations.size(); ++i) {
        const QJsonObject mine = ourConfigurations[i].toObject();
        const QJsonObject properties = theirConfigurations[i]["properties"].toObject();
        QCOMPARE(mine["name"], theirConfigurations[i]["name"]);
        QCOMPARE(mine["isActive"], theirConfigurations[i]["is_active"]);
        QCOMPARE(mine["project"], nullable(properties["core"]["project"]));
        QCOMPARE(mine["account"], nullable(properties["core"]["account"]));
        QCOMPARE(mine["impersonateServiceAccount"],
                 nullable(properties["auth"]["impersonate_service_account"]));
    }

    QStringList ourSources;
    const QJsonObject reported = ours["sources"].toObject();
    // Turns the sources object into the "key=source" form of the rows. A null means that the value
    // is not set, and adc is left out because the rows do not state it.
    for (auto it = reported.begin(); it != reported.end(); ++it) {
        if (!it.value().isNull() && it.key() != "adc")
            ourSources.append(it.key() + '=' + it.value().toString());
    }
    // The rows list their entries in the order they were written, with replaced ones at the end,
    // so both sides are sorted to compare content alone.
    ourSources.sort();
    sources.sort();
    QCOMPARE(ourSources, sources);
}

void tst_StatusCommand::agreesWithGcloud()
{
    SKIP_WITHOUT_GCLOUD();
    // A directory of its own instead of the shared template: dev is created last here and is
    // therefore the active one, and it also has an impersonated account.
    TempGCloudDir dir;
    const auto gcloud = [&](const QStringList &arguments) {
        const auto run = dir.gcloud(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(arguments.join(' ') + ": " + run.stdErr));
    };
    gcloud({"config", "configurations", "create", "prod"});
    gcloud({"config", "set", "project", "p-prod"});
    gcloud({"config", "configurations", "create", "dev"});
    gcloud({"config", "set", "project", "p-dev"});
    gcloud({"config", "set", "account", "me@example.com"});
    gcloud(
        {"config", "set", "auth/impersonate_service_account", "sa@p-dev.iam.gserviceaccount.com"});
    // Offline, gcloud refuses to set these two (it validates them online).
    QFile file(dir.filePath("configurations/config_dev"));
    QVERIFY(file.open(QIODevice::Append));
    file.write("\n[compute]\nregion = europe-west1\nzone = europe-west1-b\n");
    file.close();
    addCredential(dir, "me@example.com");
    addCredential(dir, "ci@p-dev.iam.gserviceaccount.com");

    const auto status = runCorvel(dir, {"status", "--json"});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject ours = QJsonDocument::fromJson(status.stdOut).object();
    // QJsonObject returns its keys sorted, so this checks which keys are there and not the order
    // in which they were written. The written order is checked in
    // jsonIsLaidOutAsQJsonDocumentLaysItOut.
    QCOMPARE(QStringList(ours.keys()),
             (QStringList{"account", "accounts", "activeConfiguration", "adc", "auth",
                          "configurations", "impersonatedServiceAccount", "project", "region",
                          "rule", "sources", "zone"}));

    // The active configuration as gcloud reports it.
    const auto list = dir.gcloud({"config", "list", "--format=json"});
    const QJsonObject active = QJsonDocument::fromJson(list.stdOut.toUtf8()).object();
    // Compared without nullable because dev sets all three; a property missing from gcloud's
    // answer would fail here instead of passing as null.
    QCOMPARE(ours["project"], active["core"]["project"]);
    QCOMPARE(ours["account"], active["core"]["account"]);
    QCOMPARE(ours["impersonatedServiceAccount"], active["auth"]["impersonate_service_account"]);
    QCOMPARE(ours["activeConfiguration"].toString(), QString("dev"));

    // Every configuration as gcloud reports it, in the same order.
    const auto configurations = dir.gcloud({"config", "configurations", "list", "--format=json"});
    const QJsonArray theirs = QJsonDocument::fromJson(configurations.stdOut.toUtf8()).array();
    const QJsonArray ourConfigurations = ours["configurations"].toArray();
    QCOMPARE(ourConfigurations.size(), theirs.size());
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        const QJsonObject mine = ourConfigurations[i].toObject();
        const QJsonObject properties = theirs[i]["properties"].toObject();
        QCOMPARE(mine["name"], theirs[i]["name"]);
        QCOMPARE(mine["isActive"], theirs[i]["is_active"]);
        QCOMPARE(mine["project"], nullable(properties["core"]["project"]));
        QCOMPARE(mine["account"], nullable(properties["core"]["account"]));
        QCOMPARE(mine["region"], nullable(properties["compute"]["region"]));
        QCOMPARE(mine["zone"], nullable(properties["compute"]["zone"]));
        QCOMPARE(mine["impersonateServiceAccount"],
                 nullable(properties["auth"]["impersonate_service_account"]));
    }

    // The reader says the same as the command.
    const GCloudConfigReader reader(dir.path());
    QCOMPARE(reader.readAllConfigNames().value(), (QStringList{"default", "dev", "prod"}));
    QCOMPARE(reader.readConfigProperties("dev").value().zone, QString("europe-west1-b"));

    const QJsonArray accounts = ours["accounts"].toArray();
    QCOMPARE(accounts.size(), 2);
    // The ci address was added second and must still come first. Both rows in the database hold
    // the same one-byte value, so the account type can only follow from the address.
    QCOMPARE(accounts[0]["email"].toString(), QString("ci@p-dev.iam.gserviceaccount.com"));
    QCOMPARE(accounts[0]["accountType"].toString(), QString("SERVICE_ACCOUNT"));
    QCOMPARE(accounts[0]["isActive"].toBool(), false);
    QCOMPARE(accounts[1]["email"].toString(), QString("me@example.com"));
    QCOMPARE(accounts[1]["accountType"].toString(), QString("USER"));
    QCOMPARE(accounts[1]["isActive"].toBool(), true);

    const QJsonObject adc = ours["adc"].toObject();
    // No application default credentials were written into this directory, which is reported as
    // the type "none" and not as an error.
    QCOMPARE(adc["type"].toString(), QString("none"));
    QVERIFY(adc["quotaProject"].isNull());
    QCOMPARE(adc["isValid"].toBool(), false);
}

void tst_StatusCommand::lineAndOptions()
{
    // Needs no gcloud: the files are written directly, with each part of the line set,
    // impersonation included.
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration(
        "work", "[core]\nproject = acme-prod\naccount = me@example.com\n"
                "[auth]\nimpersonate_service_account = deploy@acme.iam.gserviceaccount.com\n");
    addCredential(dir, "me@example.com");
    dir.write("application_default_credentials.json",
              R"({"type":"authorized_user","quota_project_id":"q"})");

    const auto line = runCorvel(dir, {"status"});
    QCOMPARE(line.exitCode, 0);
    QCOMPARE(QString::fromUtf8(line.stdOut),
             QString("work · acme-prod · me@example.com · impersonating "
                     "deploy@acme.iam.gserviceaccount.com\n"));

    const QJsonObject adc =
        QJsonDocument::fromJson(runCorvel(dir, {"status", "--json"}).stdOut)["adc"].toObject();
    QCOMPARE(adc["type"].toString(), QString("authorized_user"));
    QCOMPARE(adc["quotaProject"].toString(), QString("q"));
    // The credentials file has no client_email, and the key must then read as null.
    QVERIFY(adc["clientEmail"].isNull());

    TempGCloudDir empty;
    // Missing project and account are shown as words in brackets, while the impersonation part is
    // left out altogether.
    QCOMPARE(QString::fromUtf8(runCorvel(empty, {"status"}).stdOut),
             QString("default · (no project) · (no account)\n"));
    const QJsonObject none =
        QJsonDocument::fromJson(runCorvel(empty, {"status", "--json"}).stdOut).object();
    // gcloud never run: the one configuration "default" is active and sets nothing.
    QCOMPARE(none["activeConfiguration"].toString(), QString("default"));
    QVERIFY(none["project"].isNull());

    QCOMPARE(runCorvel(dir, {"--help"}).exitCode, 0);
    QVERIFY(runCorvel(dir, {"--version"}).stdOut.startsWith("corvel "));
    QCOMPARE(runCorvel(dir, {"status", "--help"}).exitCode, 0);
    const auto unknown = runCorvel(dir, {"status", "--yaml"});
    // Wrong usage exits with 2, which sets it apart from the 1 that the other tests expect when
    // something cannot be read.
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY(unknown.stdErr.contains("--yaml"));
}

void tst_StatusCommand::readErrorGoesToStandardError()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("dev");
    // The byte e9 would begin a three-byte sequence in UTF-8, but a newline follows it, so the
    // file is not valid text and reading must fail.
    dir.writeConfiguration("dev", "[core]\nproject = caf\xe9\n");
    const auto run = runCorvel(dir, {"status", "--json"});
    QCOMPARE(run.exitCode, 1);
    // A caller that parses standard output gets nothing rather than the first half of a document.
    QVERIFY(run.stdOut.isEmpty());
    const QString errorLine =
        "corvel status: Could not read config file: " + dir.filePath("configurations/config_dev") +
        "\n";
    QCOMPARE(run.stdErr, errorLine);

    // Asked for the detail, the log adds the reason first.
    qputenv("QT_LOGGING_RULES", "corvel.*.debug=true");
    const auto verbose = runCorvel(dir, {"status"});
    qunsetenv("QT_LOGGING_RULES");
    QCOMPARE(verbose.exitCode, 1);
    QCOMPARE(verbose.stdErr, "corvel.files: cannot read " +
                                 dir.filePath("configurations/config_dev") + ": not UTF-8 text\n" +
                                 errorLine);
}

void tst_StatusCommand::environmentIsMarkedOnTheLine()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration("work", "[core]\nproject = acme-prod\naccount = me@example.com\n");
    QProcessEnvironment environment = dir.environment();
    environment.insert("CLOUDSDK_CORE_PROJECT", "acme-staging");
    // The newline must appear as a backslash and an n, so that the status stays on one line.
    // Values from a variable carry the (env) mark; the account comes from the file and has none.
    environment.insert("CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT", "a@b\n[core]");
    QCOMPARE(QString::fromUtf8(runCorvel(environment, {"status"}).stdOut),
             QString("work · acme-staging (env) · me@example.com · impersonating "
                     "a@b\\n[core] (env)\n"));

    // GOOGLE_APPLICATION_CREDENTIALS names the ADC file in use.
    QTemporaryDir keys;
    QFile key(keys.filePath("key.json"));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write(R"({"type":"service_account","client_email":"k@p.iam.gserviceaccount.com"})");
    // Closed before corvel starts, so that the content is on disk and not still in the buffer.
    key.close();
    environment.insert("GOOGLE_APPLICATION_CREDENTIALS", key.fileName());
    const QJsonObject json =
        QJsonDocument::fromJson(runCorvel(environment, {"status", "--json"}).stdOut).object();
    QCOMPARE(json["adc"]["path"].toString(), key.fileName());
    QCOMPARE(json["adc"]["type"].toString(), QString("service_account"));
    QCOMPARE(json["sources"]["adc"].toString(), QString("environment"));
}

void tst_StatusCommand::formatShowsFieldsAndTheirSources()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration("work", "[core]\nproject = acme-prod\naccount = me@example.com\n"
                                   "[compute]\nzone = europe-west1-b\n");
    dir.write("application_default_credentials.json",
              R"({"type":"authorized_user","quota_project_id":"billing"})");
    QProcessEnvironment environment = dir.environment();
    environment.insert("CLOUDSDK_CORE_PROJECT", "acme-staging");
    // Returns the standard error of a failed run, so that a mismatch shows the message instead of
    // an empty string.
    const auto format = [&](const QString &text) {
        const auto run = runCorvel(environment, {"status", "--format", text});
        return run.exitCode == 0 ? QString::fromUtf8(run.stdOut) : run.stdErr;
    };
    QCOMPARE(format("{configuration}:{project}"), QString("work:acme-staging\n"));
    // The two sources differ on purpose: the project comes from the variable and the zone from the
    // file.
    QCOMPARE(format("{project}({project.source}) {zone.source}"),
             QString("acme-staging(environment) configuration\n"));
    // Region is not set, and the slash in front of it goes away with it, leaving "authorized_user
    // billing". In the last comparison below, the brackets around two empty fields vanish in the
    // same way.
    QCOMPARE(format("{adc} {quota_project}/{region}"), QString("authorized_user billing\n"));
    // Nothing to show: an empty line, not an error.
    QCOMPARE(format("[{region} {impersonation}]"), QString("\n"));
}

void tst_StatusCommand::lineReadsOnlyTheActiveConfiguration()
{
    // Another configuration's file that cannot be read, and a credential
    // database that is not one: the whole context fails, the line does not.
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration("work", "[core]\nproject = acme-prod\naccount = me@example.com\n");
    dir.writeConfiguration("broken", "[core]\nproject = caf\xe9\n");
    dir.write("credentials.db", "not a database");
    // Shows that the broken files really do make a full read fail; without this, the success of
    // the short line below would prove nothing.
    QCOMPARE(runCorvel(dir, {"status", "--json"}).exitCode, 1);
    const auto line = runCorvel(dir, {"status"});
    QCOMPARE(line.exitCode, 0);
    QCOMPARE(QString::fromUtf8(line.stdOut), QString("work · acme-prod · me@example.com\n"));
    QCOMPARE(QString::fromUtf8(runCorvel(dir, {"status", "--format", "{project}"}).stdOut),
             QString("acme-prod\n"));
    // The ADC is read when the template shows it.
    dir.write("application_default_credentials.json", "{not json");
    QCOMPARE(runCorvel(dir, {"status", "--format", "{project}"}).exitCode, 0);
    QCOMPARE(runCorvel(dir, {"status", "--format", "{adc}"}).exitCode, 1);
}

void tst_StatusCommand::missingDirectoryIsOneLine()
{
    QTemporaryDir parent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Two ways for the directory to be unusable: nothing at that path, and an empty plain file in
    // its place. Both are tried with the line, the JSON and the template output.
    for (const QString &target : {parent.filePath("missing"), parent.filePath("file")}) {
        if (target.endsWith("file")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        environment.insert("CLOUDSDK_CONFIG", target);
        for (const QStringList &arguments : {QStringList{"status"}, QStringList{"status", "--json"},
                                             QStringList{"status", "--format", "{project}"}}) {
            const auto run = runCorvel(environment, arguments);
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.stdOut.isEmpty());
            // Exactly one newline means one message, without a second error following from the
            // first.
            QCOMPARE(run.stdErr.count(u'\n'), 1);
            QVERIFY2(run.stdErr.startsWith("corvel status: gcloud's configuration directory " +
                                           target + " (CLOUDSDK_CONFIG) "),
                     qPrintable(run.stdErr));
        }
    }
}

void tst_StatusCommand::theRuleThatAppliesIsReported()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration("work", "[core]\nproject = acme-prod\naccount = me@example.com\n");
    TempPreferences preferences;
    QProcessEnvironment environment = dir.environment();
    environment.insert("CORVEL_PREFERENCES_FILE", preferences.filePath());
    // Captures the environment by reference, so the variables inserted further down take effect in
    // the later calls.
    const auto rule = [&] {
        return QJsonDocument::fromJson(runCorvel(environment, {"status", "--json"}).stdOut)["rule"];
    };
    // No settings file: no rule.
    QVERIFY(rule().isNull());

    {
        auto file = preferences.open();
        SettingsStore settings(*file);
        // The first rule wants a configuration named staging and does not match work. The second
        // matches the project acme-prod with "*prod*", hence the index 1 below, counted from zero.
        settings.setContextRules({
            ContextRule{.target = ContextRule::Target::configuration,
                        .pattern = "staging",
                        .color = RuleColor::yellow,
                        .label = "STG",
                        .confirmSwitch = false},
            ContextRule::suggested(),
        });
    }
    QCOMPARE(rule().toObject(), (QJsonObject{
                                    {"index", 1},
                                    {"target", "project"},
                                    {"pattern", "*prod*"},
                                    {"value", "acme-prod"},
                                    {"label", "PROD"},
                                    {"color", "red"},
                                    {"confirm", true},
                                    {"timeLimit", 0},
                                }));
    // --format shows the same rule, from the same settings.
    const auto format = [&](const QString &text) {
        return QString::fromUtf8(runCorvel(environment, {"status", "--format", text}).stdOut);
    };
    QCOMPARE(format("[{rule}] {rule_color} {rule_match}:{project}"),
             QString("[PROD] red acme-prod:acme-prod\n"));
    // The shell's prompt too; it then asks again when the settings change.
    QTemporaryDir stamps;
    // In this mode the text comes first and further lines follow, among them the path of the
    // settings file. value(0) gives an empty string when there is no output, so that case fails
    // the comparison and does not stop the program.
    const auto prompt = runCorvel(
        environment, {"status", "--prompt", stamps.filePath("stamp"), "--format", "{rule}"});
    QCOMPARE(prompt.exitCode, 0);
    const QStringList lines = QString::fromUtf8(prompt.stdOut).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), "PROD");
    QVERIFY2(lines.contains(preferences.filePath()), qPrintable(lines.join(u' ')));
    // The environment decides what gcloud uses, and so what matches.
    environment.insert("CLOUDSDK_CORE_PROJECT", "acme-dev");
    QVERIFY(rule().isNull());
    QCOMPARE(format("{rule} {project}"), QString("acme-dev\n"));
    // No configuration file called staging exists; the name from the variable is enough for the
    // first rule, and so the source of the match is the environment.
    environment.insert("CLOUDSDK_ACTIVE_CONFIG_NAME", "staging");
    QCOMPARE(rule()["label"].toString(), "STG");
    QCOMPARE(format("{rule} {rule.source}"), QString("STG environment\n"));
}

// The document is written as it is read, not built with QJsonDocument; it
// stays byte for byte what QJsonDocument wrote for it: the same keys in the
// same order, the same layout and escapes, whatever the values hold.
void tst_StatusCommand::jsonIsLaidOutAsQJsonDocumentLaysItOut()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration(
        "work", "[core]\nproject = acme-prod\naccount = me@example.com\n"
                "[auth]\nimpersonate_service_account = deploy@acme.iam.gserviceaccount.com\n");
    // Values that need care in JSON: an accented letter, quotes, a backslash, a tab, a character
    // that takes four bytes in UTF-8, and a control character.
    dir.writeConfiguration("odd", "[core]\nproject = caf\xc3\xa9 \"quoted\" back\\slash\ttab\n"
                                  "[compute]\nregion = \xf0\x9f\x9a\x80\nzone = a\x01b\n");
    addCredential(dir, "me@example.com");
    addCredential(dir, "ci@acme.iam.gserviceaccount.com");
    // The ADC bill another project: a drift, with the command that mends it.
    dir.write("application_default_credentials.json",
              R"({"type":"authorized_user","quota_project_id":"other"})");
    TempPreferences preferences;
    {
        auto file = preferences.open();
        SettingsStore settings(*file);
        settings.setContextRules({ContextRule::suggested()});
    }
    QProcessEnvironment environment = dir.environment();
    environment.insert("CORVEL_PREFERENCES_FILE", preferences.filePath());

    const QByteArray full = runCorvel(environment, {"status", "--json"}).stdOut;
    const QJsonObject document = QJsonDocument::fromJson(full).object();
    // These checks make sure that the document really holds nested lists and objects, a fix and a
    // rule. Otherwise the byte comparison below could pass on a nearly empty document.
    QCOMPARE(document["configurations"].toArray().size(), 2);
    QCOMPARE(document["accounts"].toArray().size(), 2);
    QVERIFY(!document["adc"]["drift"].toArray().isEmpty());
    QVERIFY(document["adc"]["drift"][0]["fix"].isObject());
    QCOMPARE(document["rule"]["label"].toString(), "PROD");
    // The configuration odd comes before work although work is active and was written first, so
    // index 0 is the one with the difficult values.
    QCOMPARE(document["configurations"][0]["project"].toString(),
             QString::fromUtf8("caf\xc3\xa9 \"quoted\" back\\slash\ttab"));
    // Parsing sorts the keys and forgets spacing and escapes, so writing the parsed document again
    // gives the standard layout. Equal bytes therefore mean that corvel wrote the same key order,
    // indentation and escapes.
    QCOMPARE(full, QJsonDocument(document).toJson(QJsonDocument::Indented));

    // Nothing set: nulls, empty lists and no rule.
    TempGCloudDir empty;
    const QByteArray bare = runCorvel(empty, {"status", "--json"}).stdOut;
    QVERIFY(QJsonDocument::fromJson(bare)["accounts"].toArray().isEmpty());
    QCOMPARE(bare, QJsonDocument::fromJson(bare).toJson(QJsonDocument::Indented));
}

void tst_StatusCommand::unusableSettingsFileIsOneLineAtOnce_data()
{
    // The rows come from a shared helper: each names a kind of unusable file and the reason that
    // corvel is expected to give for it.
    UnusableFile::addRows();
}

void tst_StatusCommand::unusableSettingsFileIsOneLineAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration("work", "[core]\nproject = acme-prod\n");
    QTemporaryDir home;
    const QString settings = home.filePath("corvel.conf");
    QVERIFY(UnusableFile::make(settings, kind));
    QProcessEnvironment environment = dir.environment();
    environment.insert("CORVEL_PREFERENCES_FILE", settings);
    QTemporaryDir stamps;
    // The same single line is expected for each form of output: the command, the path of the
    // settings file and the reason.
    const QString line = "corvel status: " + settings + ": " + reason + u'\n';
    struct Case {
        QStringList arguments;
        QByteArray output; // its first line
    };
    // The status is still printed, only without a rule: "{rule}:{project}" gives "acme-prod", as
    // the colon goes with the empty field. Only the first line is compared because the JSON and
    // the prompt output continue after it.
    const QList<Case> cases{
        {{"status", "--json"}, "{"},
        {{"status", "--format", "{rule}:{project}"}, "acme-prod"},
        {{"status", "--prompt", stamps.filePath("stamp"), "--format", "{rule}:{project}"},
         "acme-prod"},
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        // A FIFO opened for reading would wait for a writer for good.
        const auto run = runCorvel(environment, c.arguments);
        // The time is written to the test log for reading and is not compared with a limit.
        qInfo() << c.arguments.join(u' ') << "answered in" << clock.elapsed() << "ms";
        QCOMPARE(run.stdErr, line);
        // The exit code is 1 although output was printed, so a caller can tell that the settings
        // were not applied.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.stdOut.split('\n').value(0), c.output);
    }
    QVERIFY(QJsonDocument::fromJson(runCorvel(environment, {"status", "--json"}).stdOut)["rule"]
                .isNull());
    // Left as it was.
    QCOMPARE(QFileInfo(settings).isFile(), kind == u"large");
}

// gcloud keeps control characters inside values: each place that prints one
// shows it escaped, on standard output and on standard error alike.
void tst_StatusCommand::hostileValuesReachTheTerminalInert()
{
    // Holds terminal control sequences, a control character beyond ASCII (c2 9b is U+009B) and a
    // mark that reverses text direction (e2 80 ae is U+202E). The literal is split because a hex
    // escape takes in the hex digits after it: \x9b followed by 31, or \xae followed by d, would
    // be read as one escape.
    const QByteArray hostile = "p\x1b]0;TITLE\x07\x1b]52;c;SGk=\x07\x1b[2J\xc2\x9b"
                               "31m\xe2\x80\xae"
                               "dorp";
    TempGCloudDir dir;
    dir.writeActiveConfig("default");
    dir.writeConfiguration("default", "[core]\nproject = " + hostile + "\n");
    // The same characters go into a file name, so that commands which print configuration names
    // are covered as well as those which print values.
    dir.write("configurations/config_" + QString::fromUtf8(hostile), "[core]\n");
    const QProcessEnvironment environment = dir.environment();
    // Neither nosuch nor the name with the added x has a configuration file, which brings in the
    // error messages. The "--" ends the options, so what follows is taken as a name whatever it
    // begins with.
    const QList<QStringList> runs{
        {"status"},
        {"status", "--json"},
        {"status", "--format", "{project}"},
        {"list", "configurations"},
        {"list", "--descriptions", "configurations"},
        {"use", "--check", "--", "nosuch"},
        {"use", "--check", "--", QString::fromUtf8(hostile + "x")},
        {"account", "--check", "--", QString::fromUtf8(hostile)},
        {"project", "--check", "--", QString::fromUtf8(hostile)},
    };
    for (const QStringList &arguments : runs) {
        const auto run = runCorvel(environment, arguments);
        // Both streams are joined and searched together. Exit codes are not compared, but some
        // output is required, as an empty text would pass the loop without testing anything.
        const QString out = QString::fromUtf8(run.stdOut) + run.stdErr;
        QVERIFY2(!out.isEmpty(), qPrintable(arguments.join(u' ')));
        for (QChar c : out) {
            // Newline and tab are allowed as plain layout. On failure the message gives the
            // character as a hexadecimal number and not the character itself.
            QVERIFY2(c == u'\n' || c == u'\t' || !InertText::isControl(c),
                     qPrintable(arguments.join(u' ') + QStringLiteral(": U+") +
                                QString::number(c.unicode(), 16) + QStringLiteral(" in ") +
                                out.toHtmlEscaped()));
        }
    }
    // The escaping must not change the value: a program that parses the JSON gets back exactly the
    // characters that gcloud keeps.
    const auto json = runCorvel(environment, {"status", "--json"});
    QCOMPARE(QJsonDocument::fromJson(json.stdOut)["project"].toString(),
             QString::fromUtf8(hostile));
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_StatusCommand)
#include "tst_StatusCommand.moc"
