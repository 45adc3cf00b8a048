/*
 * Runs ContextLoader::load and ContextLoader::loadActive over the same fake reader and compares
 * what they return. The data function stores a closure per row; the test fills a fresh reader with
 * it, so the expected values come from load itself and are not written out by hand. The second
 * test plants failures in everything but the active configuration and shows load failing where
 * loadActive succeeds.
 */
#include "FakeConfigReader.h"
#include "GCloudStateManager/ContextLoader.h"

#include <QTest>

// loadActive, the one-line read: the same active context as the whole load,
// from the active configuration alone.
class tst_ContextLoader : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void activeReadAgreesWithTheWholeLoad_data();
    void activeReadAgreesWithTheWholeLoad();
    void activeReadTouchesNoOtherConfiguration();
};

namespace {

using Setup = std::function<void(FakeConfigReader &)>;

// Arguments left out stay nullopt, which means unset and is not the same as an empty string.
ConfigProperties properties(std::optional<QString> project, std::optional<QString> account = {},
                            std::optional<QString> impersonation = {})
{
    ConfigProperties result;
    result.project = std::move(project);
    result.account = std::move(account);
    result.impersonateServiceAccount = std::move(impersonation);
    return result;
}

} // namespace

void tst_ContextLoader::activeReadAgreesWithTheWholeLoad_data()
{
    QTest::addColumn<Setup>("setup");
    // The closure is wrapped in Setup because a row's value must have exactly the column's type,
    // and a bare lambda has a type of its own.
    QTest::newRow("the active configuration's file") << Setup([](FakeConfigReader &reader) {
        reader.activeName = "dev";
        reader.configurations["dev"] =
            properties("p-dev", "me@example.com", "sa@p.iam.gserviceaccount.com");
        reader.configurations["prod"] = properties("p-prod");
    });
    QTest::newRow("environment over file over installation") << Setup([](FakeConfigReader &reader) {
        reader.activeName = "dev";
        reader.activeNameSource = ValueSource::environment;
        reader.configurations["dev"] = properties("p-dev", "me@example.com");
        // Project and account are each set in two places, and zone in the installation alone, so a
        // load that skipped a layer or swapped two would differ in at least one property.
        reader.environmentProperties.project = "from-env";
        reader.installationProperties.zone = "europe-west1-b";
        reader.installationProperties.account = "installed@example.com";
    });
    QTest::newRow("implicit default from the legacy file") << Setup([](FakeConfigReader &reader) {
        reader.activeNameIsImplicit = true;
        reader.legacyProperties = properties("p-legacy");
        // A second configuration is present so that taking its project instead of the legacy one
        // would show.
        reader.configurations["other"] = properties("p-other");
    });
    QTest::newRow("an active name without a file") << Setup([](FakeConfigReader &reader) {
        // No entry exists for this name, and the test still demands a load without an error from
        // both calls.
        reader.activeName = "gone";
        reader.configurations["dev"] = properties("p-dev");
        reader.installationProperties.project = "p-installed";
    });
}

void tst_ContextLoader::activeReadAgreesWithTheWholeLoad()
{
    QFETCH(Setup, setup);
    FakeConfigReader reader;
    // A filled ADC state is needed: were it empty, the last check, that passing false leaves it
    // out, would prove nothing.
    reader.adcState = ADCState{ADCType::userCredentials,
                               "quota",
                               std::nullopt,
                               true,
                               "/fake/gcloud/application_default_credentials.json",
                               ValueSource::configuration};
    setup(reader);
    const LoadedContext whole = ContextLoader::load(reader, {});
    const LoadedContext active = ContextLoader::loadActive(reader, true);
    // Checked before the contexts are dereferenced; a failing QVERIFY returns from the test.
    QVERIFY(!whole.error && !active.error);
    QVERIFY(!active.configurations && !active.accounts);
    const AuthContext &expected = *whole.context;
    const AuthContext &actual = *active.context;
    QCOMPARE(actual.activeConfigurationName, expected.activeConfigurationName);
    QCOMPARE(actual.properties, expected.properties);
    QCOMPARE(actual.activeProject, expected.activeProject);
    QCOMPARE(actual.impersonatedServiceAccount, expected.impersonatedServiceAccount);
    QCOMPARE(actual.adcState, expected.adcState);
    QCOMPARE(ContextLoader::loadActive(reader, false).context->adcState, ADCState::empty);
}

void tst_ContextLoader::activeReadTouchesNoOtherConfiguration()
{
    FakeConfigReader reader;
    reader.activeName = "dev";
    reader.configurations["dev"] = properties("p-dev");
    // Everything the one line does not show fails: the configurations'
    // listing, another configuration's file, the credential database, the ADC.
    reader.allNamesFailure = AppError::configFileUnreadable("/fake/gcloud/configurations");
    reader.propertiesFailures.insert("prod", AppError::configFileUnreadable("config_prod"));
    reader.accountsFailure = AppError::configFileUnreadable("credentials.db");
    reader.adcFailure = AppError::configFileUnreadable("adc.json");
    // Proves that the planted failures are live, without which the success below would mean
    // little.
    QVERIFY(ContextLoader::load(reader, {}).error);

    const LoadedContext line = ContextLoader::loadActive(reader, false);
    QVERIFY(!line.error);
    QCOMPARE(line.context->properties.project->value, QString("p-dev"));
    // With true the ADC is read as well, so its failure has to surface.
    QCOMPARE(ContextLoader::loadActive(reader, true).error,
             std::optional(AppError::configFileUnreadable("adc.json")));

    // A failing active file still fails it.
    reader.propertiesFailures.insert("dev", AppError::configFileUnreadable("config_dev"));
    QCOMPARE(ContextLoader::loadActive(reader, false).error,
             std::optional(AppError::configFileUnreadable("config_dev")));
}

QTEST_GUILESS_MAIN(tst_ContextLoader)
#include "tst_ContextLoader.moc"
