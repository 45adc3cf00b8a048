#include "CLI/GCloudConfigReader.h"
#include "LogCapture.h"
#include "TempGCloudDir.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>

namespace {

// A hash over every path, size, mode and content below the directory: any
// write, even to a database's header, changes it.
QByteArray treeHash(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        hash.addData(path.toUtf8());
        hash.addData(QByteArray::number(info.size()) + QByteArray::number(int(info.permissions())));
        QFile file(path);
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

void execSql(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("sqlite: %s", message);
}

sqlite3 *openDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    return db;
}

void makeCredentials(const QString &path, const char *rows)
{
    sqlite3 *db = openDatabase(path);
    execSql(db, "CREATE TABLE credentials (account_id TEXT, value BLOB)");
    execSql(db, rows);
    sqlite3_close(db);
}

const QByteArray kNotUtf8("[core]\nproject = caf\xe9\n");

} // namespace

class tst_GCloudConfigReader : public QObject {
    Q_OBJECT
private slots:
    void configDirectoryChoice();
    void activeConfigName();
    void configProperties();
    void largePropertiesFile();
    void configNames();
    void adcState_data();
    void adcState();
    void credentialDatabase();
    void credentialDatabaseErrors();
    void lockedDatabaseDoesNotWait();
    void unreadableFilesAreLoggedWithTheReason();
    void readsNeverWrite();
};

void tst_GCloudConfigReader::configDirectoryChoice()
{
    QCOMPARE(GCloudConfigReader(QString("/given")).configDirectory(), QString("/given"));

    const QByteArray saved = qgetenv("CLOUDSDK_CONFIG");
    qputenv("CLOUDSDK_CONFIG", "/abs/gcloud");
    QCOMPARE(GCloudConfigReader().configDirectory(), QString("/abs/gcloud"));
    qputenv("CLOUDSDK_CONFIG", "~/gc");
    QCOMPARE(GCloudConfigReader().configDirectory(), QString("~/gc"));
    qunsetenv("CLOUDSDK_CONFIG");
    QCOMPARE(GCloudConfigReader().configDirectory(), QDir::homePath() + "/.config/gcloud");
    qputenv("CLOUDSDK_CONFIG", saved);

    // Joining never doubles the separator.
    TempGCloudDir dir;
    dir.writeActiveConfig("dev");
    QCOMPARE(GCloudConfigReader(dir.path() + "/").readActiveConfigName().value(), QString("dev"));
}

void tst_GCloudConfigReader::activeConfigName()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader(dir.path());
    QCOMPARE(reader.readActiveConfigName().value(), QString("default"));
    dir.writeActiveConfig("dev\n");
    QCOMPARE(reader.readActiveConfigName().value(), QString("dev"));
    dir.writeActiveConfig("  \n");
    QCOMPARE(reader.readActiveConfigName().value(), QString(""));
    dir.writeActiveConfig("caf\xe9");
    QCOMPARE(reader.readActiveConfigName().value(), QString("default"));

    TempGCloudDir withDirectory;
    QDir(withDirectory.path()).mkdir("active_config");
    QCOMPARE(GCloudConfigReader(withDirectory.path()).readActiveConfigName().value(),
             QString("default"));
}

void tst_GCloudConfigReader::configProperties()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader(dir.path());
    QCOMPARE(reader.readConfigProperties("dev").value(), ConfigProperties{});

    dir.write("properties", "[core]\nproject = from-properties\n");
    QCOMPARE(reader.readConfigProperties("dev").value().project, QString("from-properties"));

    dir.writeConfiguration(
        "dev", "[core]\nproject = p\naccount = a@x.com\n[compute]\nregion = europe-west1\n"
               "zone =\n[auth]\nimpersonate_service_account = sa@p.iam.gserviceaccount.com\n"
               "[Core]\nproject = wrong\n");
    const ConfigProperties expected{QString("p"), QString("a@x.com"), QString("europe-west1"),
                                    QString(""), QString("sa@p.iam.gserviceaccount.com")};
    QCOMPARE(reader.readConfigProperties("dev").value(), expected);

    dir.writeConfiguration("latin1", kNotUtf8);
    QCOMPARE(reader.readConfigProperties("latin1").error(),
             AppError::configFileUnreadable(dir.filePath("configurations/config_latin1")));

    QDir(dir.path()).mkpath("configurations/config_folder");
    QCOMPARE(reader.readConfigProperties("folder").error(),
             AppError::configFileUnreadable(dir.filePath("configurations/config_folder")));
}

void tst_GCloudConfigReader::largePropertiesFile()
{
    TempGCloudDir dir;
    QByteArray big = "[core]\nproject = first\n";
    const QByteArray filler = "[logs]\nkey = " + QByteArray(80, 'x') + "\n";
    while (big.size() < 50 * 1024 * 1024)
        big += filler;
    big += "[core]\naccount = last@x.com\n";
    dir.writeConfiguration("big", big);

    QElapsedTimer timer;
    timer.start();
    const auto properties = GCloudConfigReader(dir.path()).readConfigProperties("big");
    qInfo("50 MB properties file read in %lld ms", timer.elapsed());
    QCOMPARE(properties.value().project, QString("first"));
    QCOMPARE(properties.value().account, QString("last@x.com"));
}

void tst_GCloudConfigReader::configNames()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader(dir.path());
    QCOMPARE(reader.readAllConfigNames().value(), QStringList{"default"});

    for (const char *name :
         {"config_default", "config_Prod", "config_dev", "notes", ".hidden", "config_"})
        dir.write(QString("configurations/") + name, "");
    QDir(dir.path()).mkpath("configurations/config_subdir");
    QCOMPARE(reader.readAllConfigNames().value(),
             (QStringList{"", "Prod", "default", "dev", "subdir"}));

    TempGCloudDir withFile;
    withFile.write("configurations", "not a directory");
    QCOMPARE(GCloudConfigReader(withFile.path()).readAllConfigNames().error(),
             AppError::configFileUnreadable(withFile.filePath("configurations")));
}

Q_DECLARE_METATYPE(ADCState)

void tst_GCloudConfigReader::adcState_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ADCState>("expected");
    const auto state = [](ADCType type, std::optional<QString> quota,
                          std::optional<QString> email) {
        return ADCState{type, std::move(quota), std::move(email), true};
    };
    const QString sa = "sa@p.iam.gserviceaccount.com";

    QTest::newRow("user with quota")
        << QByteArray(R"({"type":"authorized_user","quota_project_id":"q"})")
        << state(ADCType::userCredentials, QString("q"), std::nullopt);
    QTest::newRow("key: client_email wins over url")
        << QByteArray(R"({"type":"service_account","client_email":"key@p.iam.gserviceaccount.com",
             "service_account_impersonation_url":
             "https://x/v1/projects/-/serviceAccounts/other@x:generateAccessToken"})")
        << state(ADCType::serviceAccountKey, std::nullopt,
                 QString("key@p.iam.gserviceaccount.com"));
    QTest::newRow("impersonated with method")
        << QByteArray(R"({"type":"impersonated_service_account","service_account_impersonation_url":
             "https://iamcredentials.googleapis.com/v1/projects/-/serviceAccounts/)"
                      R"(sa@p.iam.gserviceaccount.com:generateAccessToken"})")
        << state(ADCType::impersonatedServiceAccount, std::nullopt, sa);
    QTest::newRow("impersonated without method")
        << QByteArray(R"({"type":"impersonated_service_account","service_account_impersonation_url":
             "https://x/serviceAccounts/sa@p.iam.gserviceaccount.com"})")
        << state(ADCType::impersonatedServiceAccount, std::nullopt, sa);
    QTest::newRow("url without serviceAccounts/")
        << QByteArray(R"({"type":"impersonated_service_account",
                         "service_account_impersonation_url":"https://x/y"})")
        << state(ADCType::impersonatedServiceAccount, std::nullopt, std::nullopt);
    QTest::newRow("other type") << QByteArray(R"({"type":"external_account"})")
                                << state(ADCType::none, std::nullopt, std::nullopt);
    QTest::newRow("no type, number quota") << QByteArray(R"({"quota_project_id":42})")
                                           << state(ADCType::none, std::nullopt, std::nullopt);
    QTest::newRow("array") << QByteArray("[1, 2]") << ADCState::empty;
}

void tst_GCloudConfigReader::adcState()
{
    QFETCH(QByteArray, content);
    QFETCH(ADCState, expected);
    TempGCloudDir dir;
    dir.write("application_default_credentials.json", content);
    QCOMPARE(GCloudConfigReader(dir.path()).readADCState().value(), expected);
}

void tst_GCloudConfigReader::credentialDatabase()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader(dir.path());
    QCOMPARE(reader.readADCState().value(), ADCState::empty);
    QCOMPARE(reader.readAuthenticatedAccounts().value(), QStringList{});

    makeCredentials(
        dir.filePath("credentials.db"),
        "INSERT INTO credentials VALUES ('b@x.com', x'00'), ('a@x.com', x'00'), (NULL, x'00'),"
        " ('c@corp.example#universe.example.com', x'00'), ('d@x.com#', x'00')");
    QCOMPARE(reader.readAuthenticatedAccounts().value(),
             (QStringList{"a@x.com", "b@x.com", "c@corp.example", "d@x.com"}));
}

void tst_GCloudConfigReader::credentialDatabaseErrors()
{
    const QString adc = "application_default_credentials.json";
    for (const QByteArray &content : {QByteArray(""), QByteArray(R"({"type":"authorized_us)"),
                                      QByteArray("{\"type\":\"caf\xe9\"}")}) {
        TempGCloudDir dir;
        dir.write(adc, content);
        QCOMPARE(GCloudConfigReader(dir.path()).readADCState().error(),
                 AppError::configFileUnreadable(dir.filePath(adc)));
    }
    {
        TempGCloudDir dir;
        QDir(dir.path()).mkdir(adc);
        QCOMPARE(GCloudConfigReader(dir.path()).readADCState().error(),
                 AppError::configFileUnreadable(dir.filePath(adc)));
    }

    const auto prepareFailure = [](const TempGCloudDir &dir) {
        const auto result = GCloudConfigReader(dir.path()).readAuthenticatedAccounts();
        QVERIFY2(!result && result.error().is<AppError::ParseError>(), "expected a parse error");
        QVERIFY(result.error().as<AppError::ParseError>()->detail.startsWith(
            "SQLite prepare failed: "));
    };
    TempGCloudDir notDatabase;
    notDatabase.write("credentials.db", QByteArray(4096, 'z'));
    prepareFailure(notDatabase);

    TempGCloudDir noTable;
    sqlite3 *db = openDatabase(noTable.filePath("credentials.db"));
    execSql(db, "CREATE TABLE other (x TEXT)");
    sqlite3_close(db);
    prepareFailure(noTable);

    TempGCloudDir folder;
    QDir(folder.path()).mkdir("credentials.db");
    const auto result = GCloudConfigReader(folder.path()).readAuthenticatedAccounts();
    QVERIFY(!result);
    QVERIFY(result.error().errorDescription().startsWith(
        "Could not read config file: " + folder.filePath("credentials.db") + ": "));
}

void tst_GCloudConfigReader::unreadableFilesAreLoggedWithTheReason()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader(dir.path());
    dir.writeConfiguration("latin1", kNotUtf8);
    QDir(dir.path()).mkpath("configurations/config_folder");
    // Cut short inside the key: the log names the parse error, never the content.
    dir.write("application_default_credentials.json",
              R"({"type": "service_account", "private_key": "-----BEGIN PRIVATE KEY-----\nMIIEv)");
    dir.write("credentials.db", QByteArray(4096, 'z'));

    LogCapture capture;
    QVERIFY(reader.readConfigProperties("missing")); // missing is normal: nothing logged
    QVERIFY(capture.messages().isEmpty());
    QVERIFY(!reader.readConfigProperties("latin1"));
    QVERIFY(!reader.readConfigProperties("folder"));
    QVERIFY(!reader.readADCState());
    QVERIFY(!reader.readAuthenticatedAccounts());

    const QStringList warnings = capture.texts("corvel.files", QtWarningMsg);
    QCOMPARE(warnings.size(), 4);
    QCOMPARE(warnings[0],
             "cannot read " + dir.filePath("configurations/config_latin1") + ": not UTF-8 text");
    QCOMPARE(warnings[1], "cannot read " + dir.filePath("configurations/config_folder") +
                              ": a folder, not a file");
    QVERIFY2(warnings[2].startsWith("cannot read " +
                                    dir.filePath("application_default_credentials.json") +
                                    ": not JSON, "),
             qPrintable(warnings[2]));
    QVERIFY2(!capture.anyContains("PRIVATE") && !capture.anyContains("MIIEv"),
             qPrintable(capture.all()));
    QCOMPARE(warnings[3],
             "cannot read " + dir.filePath("credentials.db") + ": file is not a database");
}

void tst_GCloudConfigReader::lockedDatabaseDoesNotWait()
{
    TempGCloudDir dir;
    const QString path = dir.filePath("credentials.db");
    makeCredentials(path, "INSERT INTO credentials VALUES ('a@x.com', x'00')");

    // gcloud in the middle of a sign-in: another connection holds the write lock.
    sqlite3 *writer = openDatabase(path);
    execSql(writer, "BEGIN EXCLUSIVE");
    execSql(writer, "INSERT INTO credentials VALUES ('b@x.com', x'00')");

    QElapsedTimer timer;
    timer.start();
    const auto accounts = GCloudConfigReader(dir.path()).readAuthenticatedAccounts();
    QVERIFY2(timer.elapsed() < 2000, "the read waited for the lock");
    QCOMPARE(accounts.value(), QStringList{});

    execSql(writer, "COMMIT");
    sqlite3_close(writer);
    QCOMPARE(GCloudConfigReader(dir.path()).readAuthenticatedAccounts().value(),
             (QStringList{"a@x.com", "b@x.com"}));
}

void tst_GCloudConfigReader::readsNeverWrite()
{
    TempGCloudDir dir;
    dir.writeActiveConfig("dev");
    dir.writeConfiguration("dev", "[core]\nproject = p\n");
    dir.write("properties", "[core]\naccount = a@x.com\n");
    dir.write("application_default_credentials.json", R"({"type":"authorized_user"})");
    makeCredentials(dir.filePath("credentials.db"),
                    "INSERT INTO credentials VALUES ('a@x.com', x'00')");

    const GCloudConfigReader reader(dir.path());
    const QByteArray before = treeHash(dir.path());
    QVERIFY(reader.readActiveConfigName());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readAllConfigNames());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readConfigProperties("dev"));
    QVERIFY(reader.readConfigProperties("missing"));
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readADCState());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readAuthenticatedAccounts());
    QCOMPARE(treeHash(dir.path()), before);
}

QTEST_GUILESS_MAIN(tst_GCloudConfigReader)
#include "tst_GCloudConfigReader.moc"
