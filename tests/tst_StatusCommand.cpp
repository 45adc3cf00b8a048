#include "CLI/GCloudConfigReader.h"
#include "TempGCloudDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

namespace {

struct StatusRun {
    int exitCode = -1;
    QByteArray stdOut;
    QString stdErr;
};

StatusRun runStatus(const TempGCloudDir &dir, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(dir.environment());
    process.start(QStringLiteral(CORVEL_BINARY), arguments);
    if (!process.waitForFinished(10000))
        qFatal("corvel did not finish");
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

QJsonValue nullable(const QJsonValue &value)
{
    return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
}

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

class tst_StatusCommand : public QObject {
    Q_OBJECT
private slots:
    void agreesWithGcloud();
    void lineAndOptions();
    void readErrorGoesToStandardError();
};

void tst_StatusCommand::agreesWithGcloud()
{
    SKIP_WITHOUT_GCLOUD();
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

    const auto status = runStatus(dir, {"status", "--json"});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject ours = QJsonDocument::fromJson(status.stdOut).object();
    QCOMPARE(QStringList(ours.keys()),
             (QStringList{"account", "accounts", "activeConfiguration", "adc", "configurations",
                          "impersonatedServiceAccount", "project"}));

    // The active configuration as gcloud reports it.
    const auto list = dir.gcloud({"config", "list", "--format=json"});
    const QJsonObject active = QJsonDocument::fromJson(list.stdOut.toUtf8()).object();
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
    QCOMPARE(accounts[0]["email"].toString(), QString("ci@p-dev.iam.gserviceaccount.com"));
    QCOMPARE(accounts[0]["accountType"].toString(), QString("SERVICE_ACCOUNT"));
    QCOMPARE(accounts[0]["isActive"].toBool(), false);
    QCOMPARE(accounts[1]["email"].toString(), QString("me@example.com"));
    QCOMPARE(accounts[1]["accountType"].toString(), QString("USER"));
    QCOMPARE(accounts[1]["isActive"].toBool(), true);

    const QJsonObject adc = ours["adc"].toObject();
    QCOMPARE(adc["type"].toString(), QString("none"));
    QVERIFY(adc["quotaProject"].isNull());
    QCOMPARE(adc["isValid"].toBool(), false);
}

void tst_StatusCommand::lineAndOptions()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("work");
    dir.writeConfiguration(
        "work", "[core]\nproject = acme-prod\naccount = me@example.com\n"
                "[auth]\nimpersonate_service_account = deploy@acme.iam.gserviceaccount.com\n");
    addCredential(dir, "me@example.com");
    dir.write("application_default_credentials.json",
              R"({"type":"authorized_user","quota_project_id":"q"})");

    const auto line = runStatus(dir, {"status"});
    QCOMPARE(line.exitCode, 0);
    QCOMPARE(QString::fromUtf8(line.stdOut),
             QString("work · acme-prod · me@example.com · impersonating "
                     "deploy@acme.iam.gserviceaccount.com\n"));

    const QJsonObject adc =
        QJsonDocument::fromJson(runStatus(dir, {"status", "--json"}).stdOut)["adc"].toObject();
    QCOMPARE(adc["type"].toString(), QString("authorized_user"));
    QCOMPARE(adc["quotaProject"].toString(), QString("q"));
    QVERIFY(adc["clientEmail"].isNull());

    TempGCloudDir empty;
    QCOMPARE(QString::fromUtf8(runStatus(empty, {"status"}).stdOut),
             QString("default · (no project) · (no account)\n"));
    const QJsonObject none =
        QJsonDocument::fromJson(runStatus(empty, {"status", "--json"}).stdOut).object();
    // gcloud never run: the one configuration "default" is active and sets nothing.
    QCOMPARE(none["activeConfiguration"].toString(), QString("default"));
    QVERIFY(none["project"].isNull());

    QCOMPARE(runStatus(dir, {"--help"}).exitCode, 0);
    QVERIFY(runStatus(dir, {"--version"}).stdOut.startsWith("corvel "));
    QCOMPARE(runStatus(dir, {"status", "--help"}).exitCode, 0);
    const auto unknown = runStatus(dir, {"status", "--yaml"});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY(unknown.stdErr.contains("--yaml"));
}

void tst_StatusCommand::readErrorGoesToStandardError()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("dev");
    dir.writeConfiguration("dev", "[core]\nproject = caf\xe9\n");
    const auto run = runStatus(dir, {"status", "--json"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.stdOut.isEmpty());
    const QString errorLine =
        "Could not read config file: " + dir.filePath("configurations/config_dev") + "\n";
    QCOMPARE(run.stdErr, errorLine);

    // Asked for the detail, the log adds the reason first.
    qputenv("QT_LOGGING_RULES", "corvel.*.debug=true");
    const auto verbose = runStatus(dir, {"status"});
    qunsetenv("QT_LOGGING_RULES");
    QCOMPARE(verbose.exitCode, 1);
    QCOMPARE(verbose.stdErr, "corvel.files: cannot read " +
                                 dir.filePath("configurations/config_dev") + ": not UTF-8 text\n" +
                                 errorLine);
}

QTEST_GUILESS_MAIN(tst_StatusCommand)
#include "tst_StatusCommand.moc"
