// Each way the ADC can disagree with gcloud's context, set up as a user
// would get there: the context written by the real gcloud in a temporary
// configuration directory, the ADC file as gcloud writes it (or a key named
// by GOOGLE_APPLICATION_CREDENTIALS). The popup's ADC section says it in one
// line and its fix runs the right gcloud command (the stand-in records it and
// writes the file as gcloud would, and the line goes); `corvel status --json`
// reports the same finding.
#include "support/AwaitTask.h"
#include "support/FakeStores.h"
#include "support/TempGCloudDir.h"
#include "support/ViewFixtures.h"

#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Desktop/SecretClipboard.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/SmallButton.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString standIn = QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud");
const QString alice = QStringLiteral("alice@acme-prod.iam.gserviceaccount.com");
const QString bob = QStringLiteral("bob@acme-prod.iam.gserviceaccount.com");

// The files as `gcloud auth application-default login` (with and without
// --impersonate-service-account) and the IAM console's key download write them.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonObject signedInUser()
{
    return {
        {"account", ""},
        {"client_id", "000000000000-example.apps.googleusercontent.com"},
        {"client_secret", "REDACTED"},
        {"refresh_token", "REDACTED"},
        {"type", "authorized_user"},
        {"universe_domain", "googleapis.com"},
    };
}

QByteArray userCredentials(const QString &quotaProject)
{
    QJsonObject object = signedInUser();
    object.insert("quota_project_id", quotaProject);
    return json(object);
}

QByteArray impersonated(const QString &target)
{
    return json({
        {"delegates", QJsonArray()},
        {"service_account_impersonation_url",
         "https://iamcredentials.googleapis.com/v1/projects/-/serviceAccounts/" + target +
             ":generateAccessToken"},
        {"source_credentials", signedInUser()},
        {"type", "impersonated_service_account"},
    });
}

QByteArray serviceAccountKey(const QString &email)
{
    return json({
        {"type", "service_account"},
        {"project_id", "acme-prod"},
        {"private_key_id", "0123456789abcdef"},
        {"private_key", "-----BEGIN PRIVATE KEY-----\nREDACTED\n-----END PRIVATE KEY-----\n"},
        {"client_email", email},
        {"client_id", "100000000000000000001"},
        {"auth_uri", "https://accounts.google.com/o/oauth2/auth"},
        {"token_uri", "https://oauth2.googleapis.com/token"},
        {"universe_domain", "googleapis.com"},
    });
}

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_ADCDriftGCloud : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void driftIsShownFixedAndReported_data();
    void driftIsShownFixedAndReported();

private:
    QTemporaryDir m_scratch;
};

void tst_ADCDriftGCloud::init()
{
    // The stand-in lists no projects, and for a fix writes the ADC file the
    // test prepared, as gcloud's command would.
    const QString scenario = m_scratch.filePath("scenario");
    QFile file(scenario);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("case \"$*\" in\n"
               "projects*) out '[]' ;;\n"
               "auth\\ application-default*) cp \"$DRIFT_FIXED_ADC\" "
               "\"$CLOUDSDK_CONFIG/application_default_credentials.json\" ;;\n"
               "esac\n");
    qputenv("FAKE_GCLOUD_SCENARIO", scenario.toUtf8());
    qputenv("FAKE_GCLOUD_RECORD", m_scratch.filePath("runs").toUtf8());
    qputenv("DRIFT_FIXED_ADC", m_scratch.filePath("fixed.json").toUtf8());
    QFile::remove(m_scratch.filePath("runs"));
}

void tst_ADCDriftGCloud::cleanup()
{
    for (const char *name :
         {"FAKE_GCLOUD_SCENARIO", "FAKE_GCLOUD_RECORD", "DRIFT_FIXED_ADC", "CLOUDSDK_CONFIG"})
        qunsetenv(name);
}

void tst_ADCDriftGCloud::driftIsShownFixedAndReported_data()
{
    QTest::addColumn<QStringList>("impersonation"); // gcloud's, empty for none
    QTest::addColumn<QByteArray>("adcFile");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::addColumn<QStringList>("messages");
    // The stand-in's record of the fix (arguments joined by tabs); empty: no fix offered.
    QTest::addColumn<QString>("fixRun");
    QTest::addColumn<QStringList>("kinds");
    // What gcloud leaves in its ADC file after the fix.
    QTest::addColumn<QByteArray>("fixedFile");

    QTest::newRow("quota project of another project")
        << QStringList{} << userCredentials("acme-dev") << false
        << QStringList{"ADC quota project is acme-dev, not acme-prod"}
        << "auth\tapplication-default\tset-quota-project\tacme-prod" << QStringList{"quota_project"}
        << userCredentials("acme-prod");
    QTest::newRow("ADC impersonate another service account")
        << QStringList{alice} << impersonated(bob) << false
        << QStringList{"ADC impersonates " + bob + ", gcloud " + alice}
        << "auth\tapplication-default\tlogin\t--impersonate-service-account=" + alice + "\t--quiet"
        << QStringList{"impersonation"} << impersonated(alice);
    QTest::newRow("ADC impersonate, gcloud does not")
        << QStringList{} << impersonated(bob) << false
        << QStringList{"ADC impersonates " + bob + ", gcloud no one"}
        << "auth\tapplication-default\tlogin\t--quiet" << QStringList{"impersonation"}
        << userCredentials("acme-prod");
    QTest::newRow("a key from GOOGLE_APPLICATION_CREDENTIALS")
        << QStringList{} << serviceAccountKey(bob) << true
        << QStringList{"GOOGLE_APPLICATION_CREDENTIALS: code runs as " + bob} << QString()
        << QStringList{"key_file_from_environment"} << QByteArray();
    QTest::newRow("in agreement") << QStringList{alice} << impersonated(alice) << false
                                  << QStringList{} << QString() << QStringList{} << QByteArray();
}

void tst_ADCDriftGCloud::driftIsShownFixedAndReported()
{
    SKIP_WITHOUT_GCLOUD();
    QFETCH(QStringList, impersonation);
    QFETCH(QByteArray, adcFile);
    QFETCH(bool, fromEnvironment);
    QFETCH(QStringList, messages);
    QFETCH(QString, fixRun);
    QFETCH(QStringList, kinds);
    QFETCH(QByteArray, fixedFile);

    TempGCloudDir dir;
    qputenv("CLOUDSDK_CONFIG", dir.path().toUtf8());
    QFile fixed(m_scratch.filePath("fixed.json"));
    QVERIFY(fixed.open(QIODevice::WriteOnly));
    fixed.write(fixedFile);
    fixed.close();
    QCOMPARE(dir.gcloud({"config", "set", "project", "acme-prod"}).exitCode, 0);
    if (!impersonation.isEmpty())
        QCOMPARE(
            dir.gcloud({"config", "set", "auth/impersonate_service_account", impersonation.first()})
                .exitCode,
            0);
    QProcessEnvironment environment = dir.environment();
    environment.remove(QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"));
    if (fromEnvironment) {
        const QString key = m_scratch.filePath("key.json");
        QFile file(key);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(adcFile);
        environment.insert(QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"), key);
    } else {
        dir.write("application_default_credentials.json", adcFile);
    }

    // corvel status --json, in the same environment, finds it.
    QTemporaryDir preferences;
    environment.insert(QStringLiteral("CORVEL_PREFERENCES_FILE"),
                       preferences.filePath("corvel.conf"));
    QProcess status;
    status.setProcessEnvironment(environment);
    status.start(QStringLiteral(CORVEL_BINARY), {"status", "--json"});
    QVERIFY(status.waitForFinished(10000));
    QCOMPARE(status.exitCode(), 0);
    const QJsonArray drift =
        QJsonDocument::fromJson(status.readAllStandardOutput())["adc"]["drift"].toArray();
    QStringList reportedKinds;
    QStringList reportedMessages;
    for (const QJsonValue &each : drift) {
        reportedKinds.append(each["kind"].toString());
        reportedMessages.append(each["message"].toString());
        const QJsonValue fix = each["fix"];
        QCOMPARE(fix.isNull(), fixRun.isEmpty());
        if (!fix.isNull()) {
            QStringList command;
            for (const QJsonValue &argument : fix["command"].toArray())
                command.append(argument.toString());
            QCOMPARE(command, QStringList{"gcloud"} + fixRun.split(u'\t'));
        }
    }
    QCOMPARE(reportedKinds, kinds);
    QCOMPARE(reportedMessages, messages);

    // The popup, on the same files, says the same.
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(standIn));
    GCloudConfigReader reader(GCloudConfigReader::Setup{
        .configDirectory = dir.path(), .environment = environment, .gcloudPath = std::nullopt});
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    InMemoryServiceAccountStore serviceAccounts;
    InMemorySettingsStore settings;
    AuthStateManager state(executor, reader, nullptr, favorites, recents, serviceAccounts,
                           settings);
    SecretClipboard clipboard;
    PopupView popup(state, clipboard, {});
    ViewFixtures::show(popup);
    awaitTask(state.reload(), realGCloudLimit);

    // Each line in full in its row's tooltip; on screen whole, with service
    // accounts by their names alone.
    const auto shownLines = [&popup] {
        QStringList shown;
        for (const ElidedLabel *line : popup.findChildren<ElidedLabel *>("adcDriftMessage")) {
            if (line->isVisibleTo(&popup))
                shown.append(line->parentWidget()->toolTip());
        }
        return shown;
    };
    QCOMPARE(shownLines(), messages);
    for (const ElidedLabel *line : popup.findChildren<ElidedLabel *>("adcDriftMessage")) {
        if (line->isVisibleTo(&popup))
            QVERIFY2(!line->isElided(), qPrintable(line->text()));
    }
    if (!messages.isEmpty()) {
        const QString directory = QStringLiteral(CORVEL_BUILD_DIR "/screenshots");
        QDir().mkpath(directory);
        QVERIFY(popup.grab().save(
            QStringLiteral("%1/adc-drift-%2.png")
                .arg(directory, QString(QTest::currentDataTag()).replace(u' ', u'-'))));
    }
    QList<SmallButton *> fixes;
    for (SmallButton *fix : popup.findChildren<SmallButton *>("adcDriftFix")) {
        if (fix->isVisibleTo(&popup))
            fixes.append(fix);
    }
    QCOMPARE(fixes.size(), fixRun.isEmpty() ? 0 : 1);
    // One control for the quota project: the section's button gives way to
    // a finding's fix that sets it.
    QCOMPARE(popup.findChild<SmallButton *>("quotaButton")->isVisibleTo(&popup),
             !fixRun.contains(u"set-quota-project"));
    const auto runsBefore = lines(m_scratch.filePath("runs"));
    if (!fixRun.isEmpty()) {
        QTest::mouseClick(fixes.first(), Qt::LeftButton);
        // Read back at the end of the fix: once the line goes, it has ended.
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(), QStringList{}, 20000);
        QCOMPARE(lines(m_scratch.filePath("runs")), runsBefore + QStringList{fixRun});
    }
}

QTEST_MAIN(tst_ADCDriftGCloud)
#include "tst_ADCDriftGCloud.moc"
