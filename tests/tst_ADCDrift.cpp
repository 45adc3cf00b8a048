/*
 * Checks how ADCDrift compares the application default credentials with gcloud's own settings.
 * Each table row describes a situation as a Setup, contextOf() turns it into the AuthContext under
 * test, and the complete list of findings is compared, so an extra finding or another order fails
 * as well. A second test takes single findings from the same builder and checks the wording shown
 * for them.
 */
#include "Models/ADCDrift.h"

#include <QTest>

using OptionalString = std::optional<QString>;
using Kind = ADCDrift::Kind;
using Fix = ADCDrift::Fix;

namespace {

// The two addresses differ only before the @, which is the part the short form of a message keeps.
const QString alice = QStringLiteral("alice@acme-prod.iam.gserviceaccount.com");
const QString bob = QStringLiteral("bob@acme-prod.iam.gserviceaccount.com");

// The defaults describe a setup without drift: a person's credentials in gcloud's own place, no
// quota project, no impersonation, and acme-prod active. A row names just the fields that depart
// from this. Designated initializers must follow declaration order, so moving a field here breaks
// rows that set it together with others.
struct Setup {
    ADCType type = ADCType::userCredentials;
    OptionalString adcEmail = std::nullopt;
    OptionalString quotaProject = std::nullopt;
    bool fromEnvironment = false;
    OptionalString cliImpersonation = std::nullopt;
    OptionalString project = QString("acme-prod");
};

AuthContext contextOf(const Setup &setup)
{
    AuthContext context;
    // The path is filled in even for type none, since the row about an unusable file expects it
    // back in the finding. Validity follows from the type alone.
    context.adcState = ADCState{.type = setup.type,
                                .quotaProject = setup.quotaProject,
                                .clientEmail = setup.adcEmail,
                                .isValid = setup.type != ADCType::none,
                                .path = QString("/home/me/adc.json"),
                                .source = setup.fromEnvironment ? ValueSource::environment
                                                                : ValueSource::configuration};
    // An absent value leaves the property untouched, which is how a row says that gcloud has none
    // configured.
    if (setup.cliImpersonation)
        context.properties.impersonateServiceAccount = SourcedValue{*setup.cliImpersonation};
    if (setup.project)
        context.properties.project = SourcedValue{*setup.project};
    // Set in every context, because the finding about a key file reports this account as gcloud's
    // side.
    context.properties.account = SourcedValue{QString("me@acme.com")};
    return context;
}

} // namespace

// Lets a Setup travel through a test table's column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Setup)

class tst_ADCDrift : public QObject {
    Q_OBJECT
private slots:
    void findings_data();
    void findings();
    void messagesNameBothSides();
};

void tst_ADCDrift::findings_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<ADCDrift>>("expected");
    // The last two arguments are the credentials' value and then gcloud's. Swapping them would
    // still compile, as both have the same type.
    const auto drift = [](Kind kind, Fix fix, OptionalString argument, OptionalString adc,
                          OptionalString cli) {
        return ADCDrift{
            .kind = kind, .fix = fix, .fixArgument = argument, .adcValue = adc, .cliValue = cli};
    };

    QTest::newRow("user credentials, quota project is the active one")
        << Setup{.quotaProject = QString("acme-prod")} << QList<ADCDrift>{};
    // Without a quota project there is nothing to compare with the active project, so its absence
    // is no drift.
    QTest::newRow("user credentials without a quota project") << Setup{} << QList<ADCDrift>{};
    QTest::newRow("no ADC") << Setup{.type = ADCType::none} << QList<ADCDrift>{};
    QTest::newRow("quota project differs: set it to the active one")
        << Setup{.quotaProject = QString("acme-dev")}
        << QList{drift(Kind::quotaProject, Fix::setQuotaProject, QString("acme-prod"),
                       QString("acme-dev"), QString("acme-prod"))};
    // The comparison needs both sides: acme-dev alone, with no active project, yields no finding.
    QTest::newRow("quota project but no active project")
        << Setup{.quotaProject = QString("acme-dev"), .project = std::nullopt} << QList<ADCDrift>{};
    QTest::newRow("same service account for both")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = alice,
                 .cliImpersonation = alice}
        << QList<ADCDrift>{};
    QTest::newRow("same service account, other letter case")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = alice.toUpper(),
                 .cliImpersonation = alice}
        << QList<ADCDrift>{};
    // The fix carries alice, gcloud's account, not bob: the credentials are brought in line with
    // gcloud, not the other way round.
    QTest::newRow("ADC impersonates another: impersonate the same")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = bob,
                 .cliImpersonation = alice}
        << QList{drift(Kind::impersonation, Fix::impersonateForADC, alice, bob, alice)};
    // gcloud names no account to copy here, so both the fix argument and gcloud's value are
    // absent.
    QTest::newRow("ADC impersonates, gcloud does not: sign in as yourself")
        << Setup{.type = ADCType::impersonatedServiceAccount, .adcEmail = bob}
        << QList{drift(Kind::impersonation, Fix::signInForADC, std::nullopt, bob, std::nullopt)};
    // The accounts agree, which leaves the quota project as the only finding. The values are those
    // of the user credentials row above, but the credentials' type turns the fix into none.
    QTest::newRow("impersonated ADC with another quota project: no command adds it")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = alice,
                 .quotaProject = QString("acme-dev"),
                 .cliImpersonation = alice}
        << QList{drift(Kind::quotaProject, Fix::none, std::nullopt, QString("acme-dev"),
                       QString("acme-prod"))};
    // List comparison depends on order, so this row also pins that impersonation comes before the
    // quota project.
    QTest::newRow("both drifts, impersonation first")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = bob,
                 .quotaProject = QString("acme-dev"),
                 .cliImpersonation = alice}
        << QList{drift(Kind::impersonation, Fix::impersonateForADC, alice, bob, alice),
                 drift(Kind::quotaProject, Fix::none, std::nullopt, QString("acme-dev"),
                       QString("acme-prod"))};
    // Code run here would act as the user while gcloud acts as the service account.
    QTest::newRow("gcloud impersonates, ADC are a person's: impersonate the same")
        << Setup{.cliImpersonation = alice}
        << QList{drift(Kind::impersonation, Fix::impersonateForADC, alice, std::nullopt, alice)};
    // Differs from the row before only in where the file comes from, and that alone removes the
    // fix and its argument.
    QTest::newRow("gcloud impersonates, a person's file from the environment: no fix")
        << Setup{.fromEnvironment = true, .cliImpersonation = alice}
        << QList{drift(Kind::impersonation, Fix::none, std::nullopt, std::nullopt, alice)};
    QTest::newRow("key file from the environment")
        << Setup{.type = ADCType::serviceAccountKey, .adcEmail = bob, .fromEnvironment = true}
        << QList{drift(Kind::keyFileFromEnvironment, Fix::none, std::nullopt, bob,
                       QString("me@acme.com"))};
    // The same key without the environment gives no finding, so it is the source that counts and
    // not the type.
    QTest::newRow("key file in gcloud's place is what was set up")
        << Setup{.type = ADCType::serviceAccountKey, .adcEmail = bob} << QList<ADCDrift>{};
    QTest::newRow("a person's file from the environment")
        << Setup{.fromEnvironment = true} << QList<ADCDrift>{};
    // There is no e-mail to report, so the finding carries the file's path. The "no ADC" row has
    // the same type without the environment and expects nothing.
    QTest::newRow("the environment names an unusable file")
        << Setup{.type = ADCType::none, .fromEnvironment = true}
        << QList{drift(Kind::unusableFileFromEnvironment, Fix::none, std::nullopt,
                       QString("/home/me/adc.json"), std::nullopt)};
    // gcloud's commands write gcloud's own file, which the libraries do not
    // read while the environment names another: nothing to offer.
    QTest::newRow("drifts in a file from the environment have no fix")
        << Setup{.type = ADCType::impersonatedServiceAccount,
                 .adcEmail = bob,
                 .quotaProject = QString("acme-dev"),
                 .fromEnvironment = true,
                 .cliImpersonation = alice}
        << QList{drift(Kind::impersonation, Fix::none, std::nullopt, bob, alice),
                 drift(Kind::quotaProject, Fix::none, std::nullopt, QString("acme-dev"),
                       QString("acme-prod"))};
}

void tst_ADCDrift::findings()
{
    QFETCH(Setup, setup);
    QFETCH(QList<ADCDrift>, expected);
    QCOMPARE(ADCDrift::findings(contextOf(setup)), expected);
}

void tst_ADCDrift::messagesNameBothSides()
{
    // Falls back to a default ADCDrift unless exactly one finding came back, since first() must
    // not be called on an empty list. The text comparisons below then run on that default value.
    const auto only = [](const Setup &setup) {
        const QList<ADCDrift> found = ADCDrift::findings(contextOf(setup));
        return found.size() == 1 ? found.first() : ADCDrift{};
    };
    const ADCDrift quota = only(Setup{.quotaProject = QString("acme-dev")});
    QCOMPARE(quota.message(), "ADC quota project is acme-dev, not acme-prod");
    QCOMPARE(quota.fixLabel(), "Set quota to acme-prod");
    const ADCDrift other = only(Setup{
        .type = ADCType::impersonatedServiceAccount, .adcEmail = bob, .cliImpersonation = alice});
    QCOMPARE(other.message(), "ADC impersonates " + bob + ", gcloud " + alice);
    const ADCDrift alone =
        only(Setup{.type = ADCType::impersonatedServiceAccount, .adcEmail = bob});
    // A missing value on gcloud's side is worded as "no one" instead of leaving a gap.
    QCOMPARE(alone.message(), "ADC impersonates " + bob + ", gcloud no one");
    // Passing true shortens both addresses to the part before the @.
    QCOMPARE(other.message(true), "ADC impersonates bob, gcloud alice");
    // A person's credentials have no service account to name, so the message says "you" for that
    // side.
    const ADCDrift asUser = only(Setup{.cliImpersonation = alice});
    QCOMPARE(asUser.message(), "ADC act as you, gcloud impersonates " + alice);
    QCOMPARE(asUser.fixLabel(), "Impersonate the same for ADC");
    const ADCDrift key =
        only(Setup{.type = ADCType::serviceAccountKey, .adcEmail = bob, .fromEnvironment = true});
    QCOMPARE(key.message(), "GOOGLE_APPLICATION_CREDENTIALS: code runs as " + bob);
    // A finding whose fix is none has no label at all, which is different from an empty one.
    QCOMPARE(key.fixLabel(), std::nullopt);
}

// Nothing here needs a window, so the test runs on a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(tst_ADCDrift)
#include "tst_ADCDrift.moc"
