#include "CLI/GCloudConfigReader.h"
#include "LogCapture.h"
#include "Models/LocalFile.h"
#include "TempGCloudDir.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <functional>
#include <thread>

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

// A reader that sees only the given variables: nothing of the developer's
// own environment or gcloud installation leaks into the results.
GCloudConfigReader readerWith(const QString &directory, const QProcessEnvironment &environment = {})
{
    return GCloudConfigReader(
        GCloudConfigReader::Setup{.configDirectory = directory, .environment = environment});
}

QProcessEnvironment environmentOf(const QList<std::pair<QString, QString>> &variables)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    return environment;
}

// A gcloud installation as the SDK lays it out: bin/gcloud, the ".install"
// marker and the installation-wide properties file.
struct FakeInstallation {
    explicit FakeInstallation(const QByteArray &properties)
    {
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath(".install");
        QFile gcloud(root.filePath("bin/gcloud"));
        gcloud.open(QIODevice::WriteOnly);
        gcloud.write("#!/bin/sh\nexit 0\n");
        gcloud.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        gcloud.close();
        QFile file(root.filePath("properties"));
        file.open(QIODevice::WriteOnly);
        file.write(properties);
    }
    QTemporaryDir root;
};

int makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600);
}

// A listening Unix socket bound at the path; closed when the test ends.
struct SocketFile {
    explicit SocketFile(const QString &path) : fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        qstrncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            qFatal("cannot bind %s", encoded.constData());
    }
    ~SocketFile() { ::close(fd); }
    int fd;
};

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class tst_GCloudConfigReader : public QObject {
    Q_OBJECT
private slots:
    void configDirectoryChoice();
    void activeConfigName_data();
    void activeConfigName();
    void activeConfigNameNotText();
    void configProperties();
    void continuationLines();
    void legacyProperties();
    void installationProperties();
    void environmentProperties();
    void sizeLimit();
    void hostileFiles_data();
    void hostileFiles();
    void configNames();
    void namesSortByCodePoint();
    void adcState_data();
    void adcState();
    void adcFromTheEnvironment();
    void credentialDatabase();
    void credentialDatabaseErrors();
    void lockedDatabaseDoesNotWait();
    void unreadableFilesAreLoggedWithTheReason();
    void readsNeverWrite();
};

void tst_GCloudConfigReader::configDirectoryChoice()
{
    QCOMPARE(GCloudConfigReader(QString("/given")).configDirectory(), QString("/given"));

    const auto chosen = [](const QList<std::pair<QString, QString>> &variables) {
        return GCloudConfigReader::defaultConfigDirectory(environmentOf(variables));
    };
    QCOMPARE(chosen({{"CLOUDSDK_CONFIG", "/abs/gcloud"}}), QString("/abs/gcloud"));
    QCOMPARE(chosen({{"CLOUDSDK_CONFIG", "~/gc"}}), QString("~/gc"));
    // gcloud takes an empty CLOUDSDK_CONFIG as unset.
    QCOMPARE(chosen({{"CLOUDSDK_CONFIG", ""}, {"HOME", "/home/ann"}}),
             QString("/home/ann/.config/gcloud"));
    QCOMPARE(chosen({{"HOME", "/home/ann"}}), QString("/home/ann/.config/gcloud"));
    QCOMPARE(chosen({}), QDir::homePath() + "/.config/gcloud");
    QCOMPARE(GCloudConfigReader(GCloudConfigReader::Setup{
                                    .environment = environmentOf({{"CLOUDSDK_CONFIG", "/x"}})})
                 .configDirectory(),
             QString("/x"));

    // Joining never doubles the separator.
    TempGCloudDir dir;
    dir.writeActiveConfig("dev");
    QCOMPARE(readerWith(dir.path() + "/").readActiveConfigName().value().name.value,
             QString("dev"));
}

Q_DECLARE_METATYPE(ActiveConfigName)

void tst_GCloudConfigReader::activeConfigName_data()
{
    QTest::addColumn<QString>("fromEnvironment"); // "-" = unset
    QTest::addColumn<QByteArray>("file");         // "-" = no file
    QTest::addColumn<ActiveConfigName>("expected");

    const auto file = [](const QString &name) {
        return ActiveConfigName{{name, ValueSource::configuration}, false};
    };
    const ActiveConfigName implicit{{"default", ValueSource::configuration}, true};
    const ActiveConfigName fromEnvironment{{"ci", ValueSource::environment}, false};

    QTest::newRow("no file") << "-" << QByteArray("-") << implicit;
    QTest::newRow("a name") << "-" << QByteArray("dev") << file("dev");
    // gcloud keeps the newline as part of the name, so it names no configuration.
    QTest::newRow("a name and a newline") << "-" << QByteArray("dev\n") << file("dev\n");
    // gcloud reads the file as text: CR LF and a lone CR are "\n" (gcloud 528).
    QTest::newRow("a name and CR LF") << "-" << QByteArray("dev\r\n") << file("dev\n");
    QTest::newRow("a name and CR") << "-" << QByteArray("dev\r") << file("dev\n");
    QTest::newRow("empty file") << "-" << QByteArray("") << file("default");
    // gcloud removes a file with a name it rejects and starts as without one.
    QTest::newRow("blanks around the name") << "-" << QByteArray(" dev ") << implicit;
    QTest::newRow("capital letter") << "-" << QByteArray("Dev") << implicit;
    QTest::newRow("reserved NONE") << "-" << QByteArray("NONE") << file("NONE");
    QTest::newRow("environment wins") << "ci" << QByteArray("dev") << fromEnvironment;
    QTest::newRow("environment, any name")
        << "Bad Name" << QByteArray("dev")
        << ActiveConfigName{{"Bad Name", ValueSource::environment}, false};
    QTest::newRow("empty environment is unset") << "" << QByteArray("dev") << file("dev");
}

void tst_GCloudConfigReader::activeConfigName()
{
    QFETCH(QString, fromEnvironment);
    QFETCH(QByteArray, file);
    QFETCH(ActiveConfigName, expected);
    TempGCloudDir dir;
    if (file != "-")
        dir.writeActiveConfig(file);
    QProcessEnvironment environment;
    if (fromEnvironment != "-")
        environment.insert("CLOUDSDK_ACTIVE_CONFIG_NAME", fromEnvironment);
    QCOMPARE(readerWith(dir.path(), environment).readActiveConfigName().value(), expected);
}

void tst_GCloudConfigReader::activeConfigNameNotText()
{
    // gcloud cannot start with such a file; neither is it "default".
    TempGCloudDir dir;
    dir.writeActiveConfig("caf\xe9");
    QCOMPARE(readerWith(dir.path()).readActiveConfigName().error(),
             AppError::configFileUnreadable(dir.filePath("active_config")));
}

void tst_GCloudConfigReader::configProperties()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader = readerWith(dir.path());
    QCOMPARE(reader.readConfigProperties("dev").value(), ConfigProperties{});
    // The legacy properties file is no fallback for a configuration without a file.
    dir.write("properties", "[core]\nproject = from-properties\n");
    QCOMPARE(reader.readConfigProperties("dev").value(), ConfigProperties{});

    dir.writeConfiguration(
        "dev", "[core]\nproject = p\naccount = a@x.com\n[compute]\nregion = europe-west1\n"
               "zone =\n[auth]\nimpersonate_service_account = sa@p.iam.gserviceaccount.com\n"
               "[Core]\nproject = wrong\n");
    const ConfigProperties expected{QString("p"), QString("a@x.com"), QString("europe-west1"),
                                    QString(""), QString("sa@p.iam.gserviceaccount.com")};
    QCOMPARE(reader.readConfigProperties("dev").value(), expected);

    // As gcloud reads them: keys in any case, ":" as separator, [DEFAULT]
    // merged into the sections the file has, "%%" for "%".
    dir.writeConfiguration("styles", "[DEFAULT]\nzone = z-default\n[core]\nProject: p-colon\n"
                                     "account = 100%%@x.com\n[compute]\n");
    QCOMPARE(reader.readConfigProperties("styles").value(),
             (ConfigProperties{QString("p-colon"), QString("100%@x.com"), std::nullopt,
                               QString("z-default"), std::nullopt}));

    // gcloud has no file for its reserved name.
    dir.writeConfiguration("NONE", "[core]\nproject = none\n");
    QCOMPARE(reader.readConfigProperties("NONE").value(), ConfigProperties{});

    dir.writeConfiguration("latin1", kNotUtf8);
    QCOMPARE(reader.readConfigProperties("latin1").error(),
             AppError::configFileUnreadable(dir.filePath("configurations/config_latin1")));
}

void tst_GCloudConfigReader::continuationLines()
{
    // What gcloud writes for an impersonation value that holds newlines: the
    // indented lines are that value, not a section and a project.
    TempGCloudDir dir;
    dir.writeConfiguration("dev", "[core]\nproject = p1\n\n[auth]\n"
                                  "impersonate_service_account = sa@x.iam.gserviceaccount.com\n"
                                  "\t[core]\n\tproject = injected-proj\n\n");
    const ConfigProperties properties = readerWith(dir.path()).readConfigProperties("dev").value();
    QCOMPARE(properties.project, QString("p1"));
    QCOMPARE(properties.impersonateServiceAccount,
             QString("sa@x.iam.gserviceaccount.com\n[core]\nproject = injected-proj"));
}

void tst_GCloudConfigReader::legacyProperties()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader = readerWith(dir.path());
    QCOMPARE(reader.readLegacyProperties().value(), std::nullopt);
    dir.write("properties", "");
    QCOMPARE(reader.readLegacyProperties().value(), std::nullopt);
    dir.write("properties", "[core]\nproject = old\n");
    QCOMPARE(reader.readLegacyProperties().value()->project, QString("old"));
    // Once gcloud has moved it into "default" it marks it and never reads it again.
    dir.write("properties", "# This properties file has been superseded by named configurations.\n"
                            "# Editing it will have no effect.\n\n[core]\nproject = old\n");
    QCOMPARE(reader.readLegacyProperties().value(), std::nullopt);
}

void tst_GCloudConfigReader::installationProperties()
{
    TempGCloudDir dir;
    FakeInstallation installation("[core]\nproject = site-wide\n[compute]\nzone = z1\n");
    const auto read = [&](const QProcessEnvironment &environment,
                          std::optional<QString> gcloudPath = std::nullopt) {
        return GCloudConfigReader(GCloudConfigReader::Setup{.configDirectory = dir.path(),
                                                            .environment = environment,
                                                            .gcloudPath = gcloudPath})
            .readInstallationProperties()
            .value();
    };
    const ConfigProperties expected{QString("site-wide"), {}, {}, QString("z1"), {}};

    // The first gcloud on PATH decides the installation.
    const QString bin = installation.root.filePath("bin");
    QCOMPARE(read(environmentOf({{"PATH", "/nonexistent:" + bin}})), expected);
    // Never from a relative entry, which would depend on the current directory.
    QVERIFY(QDir::setCurrent(installation.root.path()));
    QCOMPARE(read(environmentOf({{"PATH", "bin"}})), ConfigProperties{});
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    QCOMPARE(read({}), ConfigProperties{});
    // Through a symbolic link, as /usr/bin/gcloud leads into the SDK.
    QTemporaryDir links;
    QFile::link(installation.root.filePath("bin/gcloud"), links.filePath("gcloud"));
    QCOMPARE(read(environmentOf({{"PATH", links.path()}})), expected);
    QCOMPARE(read({}, links.filePath("gcloud")), expected);
    // Without the ".install" marker it is no installation.
    QDir(installation.root.path()).rmdir(".install");
    QCOMPARE(read(environmentOf({{"PATH", bin}})), ConfigProperties{});
}

void tst_GCloudConfigReader::environmentProperties()
{
    TempGCloudDir dir;
    const auto environment = environmentOf({{"CLOUDSDK_CORE_PROJECT", "env-proj"},
                                            {"CLOUDSDK_CORE_ACCOUNT", ""},
                                            {"CLOUDSDK_COMPUTE_REGION", "r1"},
                                            {"CLOUDSDK_COMPUTE_ZONE", "z1"},
                                            {"CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT", "sa@x"},
                                            {"cloudsdk_core_project", "lower-case is another"}});
    // Set to the empty string is set: gcloud uses the empty value.
    QCOMPARE(readerWith(dir.path(), environment).readEnvironmentProperties(),
             (ConfigProperties{QString("env-proj"), QString(""), QString("r1"), QString("z1"),
                               QString("sa@x")}));
    QCOMPARE(readerWith(dir.path()).readEnvironmentProperties(), ConfigProperties{});
}

void tst_GCloudConfigReader::sizeLimit()
{
    TempGCloudDir dir;
    QByteArray big = "[core]\nproject = first\n";
    const QByteArray filler = "[logs]\nkey = " + QByteArray(80, 'x') + "\n";
    const QByteArray last = "[core]\naccount = last@x.com\n";
    while (big.size() + filler.size() + last.size() <= LocalFile::textLimit)
        big += filler;
    big += last;
    dir.writeConfiguration("big", big);
    const GCloudConfigReader reader = readerWith(dir.path());
    QElapsedTimer timer;
    timer.start();
    const auto properties = reader.readConfigProperties("big");
    qInfo("%lld-byte properties file read in %lld ms", qlonglong(big.size()), timer.elapsed());
    QCOMPARE(properties.value().project, QString("first"));
    QCOMPARE(properties.value().account, QString("last@x.com"));

    dir.writeConfiguration("big", big + QByteArray(LocalFile::textLimit - big.size() + 1, '#'));
    QCOMPARE(reader.readConfigProperties("big").error(),
             AppError::configFileUnreadable(dir.filePath("configurations/config_big") +
                                            ": larger than 4 MiB"));
}

// Each of gcloud's files replaced by something that is not a regular file,
// or by far too much: every read is refused at once with the file's name.
void tst_GCloudConfigReader::hostileFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const char *file : {"active_config", "configurations/config_default", "properties",
                             "application_default_credentials.json", "credentials.db",
                             "named-key.json", "installation"}) {
        for (const char *kind : {"fifo", "/dev/zero", "directory", "socket", "oversized"})
            QTest::addRow("%s %s", file, kind) << QString(file) << QString(kind);
    }
}

void tst_GCloudConfigReader::hostileFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    TempGCloudDir dir;
    FakeInstallation installation("");
    QDir(dir.path()).mkpath("configurations");
    const QString target =
        file == "installation" ? installation.root.filePath("properties") : dir.filePath(file);
    QFile::remove(target);

    std::unique_ptr<SocketFile> socket;
    if (kind == "fifo")
        QCOMPARE(makeFifo(target), 0);
    else if (kind == "/dev/zero")
        QVERIFY(QFile::link("/dev/zero", target));
    else if (kind == "directory")
        QVERIFY(QDir().mkpath(target));
    else if (kind == "socket")
        socket = std::make_unique<SocketFile>(target);
    else {
        // Sparse: larger than any limit without taking the disk space.
        QFile big(target);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(GCloudConfigReader::credentialDatabaseLimit + 1));
    }

    const GCloudConfigReader reader(GCloudConfigReader::Setup{
        .configDirectory = dir.path(),
        .environment = environmentOf(
            {{"GOOGLE_APPLICATION_CREDENTIALS", file == "named-key.json" ? target : QString()}}),
        .gcloudPath = installation.root.filePath("bin/gcloud")});
    const std::function<std::optional<AppError>()> readIt = [&]() -> std::optional<AppError> {
        const auto error = [](const auto &result) -> std::optional<AppError> {
            return result ? std::nullopt : std::optional(result.error());
        };
        if (file == "active_config")
            return error(reader.readActiveConfigName());
        if (file == "configurations/config_default")
            return error(reader.readConfigProperties("default"));
        if (file == "properties")
            return error(reader.readLegacyProperties());
        if (file == "credentials.db")
            return error(reader.readAuthenticatedAccounts());
        if (file == "installation")
            return error(reader.readInstallationProperties());
        return error(reader.readADCState());
    };

    // Were the read to block on the FIFO, a writer that comes and goes after
    // a few seconds ends it, so that the suite fails instead of hanging.
    std::atomic<bool> done = false;
    std::thread unblocker([&] {
        for (int i = 0; i < 50 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    const long peakBefore = peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    const std::optional<AppError> refused = readIt();
    const qint64 elapsed = timer.elapsed();
    done = true;
    unblocker.join();

    QVERIFY2(elapsed < 1000, qPrintable(QString("took %1 ms").arg(elapsed)));
    QVERIFY2(peakResidentKiB() - peakBefore < 16 * 1024, "the read grew the process");
    QVERIFY2(refused.has_value(), "the file was not refused");
    const QString reason = kind == "oversized" && file != "credentials.db" ? "larger than 4 MiB"
                           : kind == "oversized"                           ? "larger than 64 MiB"
                                                                           : "not a regular file";
    QCOMPARE(refused->errorDescription(), "Could not read config file: " + target + ": " + reason);
}

void tst_GCloudConfigReader::configNames()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader = readerWith(dir.path());
    QCOMPARE(reader.readAllConfigNames().value(), QStringList{"default"});

    for (const char *name :
         {"config_default", "config_Prod", "config_dev", "notes", ".hidden", "config_"})
        dir.write(QString("configurations/") + name, "");
    QDir(dir.path()).mkpath("configurations/config_subdir");
    QCOMPARE(reader.readAllConfigNames().value(),
             (QStringList{"", "Prod", "default", "dev", "subdir"}));

    TempGCloudDir withFile;
    withFile.write("configurations", "not a directory");
    QCOMPARE(readerWith(withFile.path()).readAllConfigNames().error(),
             AppError::configFileUnreadable(withFile.filePath("configurations")));
}

void tst_GCloudConfigReader::namesSortByCodePoint()
{
    // U+1F600 is stored as two UTF-16 units that sort below U+FF01 as units,
    // though as a code point it comes after it.
    const QString emoji = QString::fromUcs4(U"a\U0001F600");
    const QString fullwidth = QString::fromUcs4(U"a\uFF01");
    TempGCloudDir dir;
    for (const QString &name : {emoji, fullwidth, QString("a")})
        dir.writeConfiguration(name, "");
    QCOMPARE(readerWith(dir.path()).readAllConfigNames().value(),
             (QStringList{"a", fullwidth, emoji}));

    makeCredentials(dir.filePath("credentials.db"),
                    QString("INSERT INTO credentials VALUES ('%1@x', x'00'), ('%2@x', x'00')")
                        .arg(emoji, fullwidth)
                        .toUtf8()
                        .constData());
    QCOMPARE(readerWith(dir.path()).readAuthenticatedAccounts().value(),
             (QStringList{fullwidth + "@x", emoji + "@x"}));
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
    const QString file = dir.filePath("application_default_credentials.json");
    dir.write("application_default_credentials.json", content);
    ADCState inFile = expected;
    inFile.path = file;
    QCOMPARE(readerWith(dir.path()).readADCState().value(), inFile);
}

void tst_GCloudConfigReader::adcFromTheEnvironment()
{
    TempGCloudDir dir;
    dir.write("application_default_credentials.json", R"({"type":"authorized_user"})");
    QTemporaryDir keys;
    const QString key = keys.filePath("deploy.json");
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"type":"service_account","client_email":"deploy@p.iam.gserviceaccount.com"})");
    file.close();
    const auto read = [&](const QString &named) {
        return readerWith(dir.path(), environmentOf({{"GOOGLE_APPLICATION_CREDENTIALS", named}}))
            .readADCState()
            .value();
    };

    // The libraries take the named key file before gcloud's own.
    QCOMPARE(read(key), (ADCState{.type = ADCType::serviceAccountKey,
                                  .clientEmail = QString("deploy@p.iam.gserviceaccount.com"),
                                  .isValid = true,
                                  .path = key,
                                  .source = ValueSource::environment}));
    // A named file that is missing is still the one in use: the libraries fail on it.
    QCOMPARE(read(keys.filePath("gone.json")),
             (ADCState{.path = keys.filePath("gone.json"), .source = ValueSource::environment}));
    // Empty counts as unset.
    QCOMPARE(read("").path, dir.filePath("application_default_credentials.json"));
    QCOMPARE(read("").source, ValueSource::configuration);
    QCOMPARE(read("").type, ADCType::userCredentials);
    QCOMPARE(readerWith(dir.path()).readADCState().value().type, ADCType::userCredentials);
}

void tst_GCloudConfigReader::credentialDatabase()
{
    TempGCloudDir dir;
    const GCloudConfigReader reader = readerWith(dir.path());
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
        QCOMPARE(readerWith(dir.path()).readADCState().error(),
                 AppError::configFileUnreadable(dir.filePath(adc)));
    }
    {
        TempGCloudDir dir;
        QDir(dir.path()).mkdir(adc);
        QCOMPARE(readerWith(dir.path()).readADCState().error(),
                 AppError::configFileUnreadable(dir.filePath(adc) + ": not a regular file"));
    }

    const auto prepareFailure = [](const TempGCloudDir &dir) {
        const auto result = readerWith(dir.path()).readAuthenticatedAccounts();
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
    const auto result = readerWith(folder.path()).readAuthenticatedAccounts();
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
                              ": not a regular file");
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
    const auto accounts = readerWith(dir.path()).readAuthenticatedAccounts();
    QVERIFY2(timer.elapsed() < 2000, "the read waited for the lock");
    QCOMPARE(accounts.value(), QStringList{});

    execSql(writer, "COMMIT");
    sqlite3_close(writer);
    QCOMPARE(readerWith(dir.path()).readAuthenticatedAccounts().value(),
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

    const GCloudConfigReader reader = readerWith(dir.path());
    const QByteArray before = treeHash(dir.path());
    QVERIFY(reader.readActiveConfigName());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readAllConfigNames());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readConfigProperties("dev"));
    QVERIFY(reader.readConfigProperties("missing"));
    QVERIFY(reader.readLegacyProperties());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readADCState());
    QCOMPARE(treeHash(dir.path()), before);
    QVERIFY(reader.readAuthenticatedAccounts());
    QCOMPARE(treeHash(dir.path()), before);
}

QTEST_GUILESS_MAIN(tst_GCloudConfigReader)
#include "tst_GCloudConfigReader.moc"
