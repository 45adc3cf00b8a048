/*
 * Checks that a template with fields in braces parses, renders against an AuthContext, and reports
 * which kinds of data it needs. Parsing yields either a template or an error, and each outcome has
 * a table-driven test: a _data slot fills the rows, and QTest runs the slot of the same name once
 * per row. Rendering starts from one sample context, which later slots change to bring in control
 * characters or a missing ADC, or pair with a matching rule. Error messages are compared word for
 * word, so adding a field means updating the expected lists.
 */
#include "GCloudStateManager/ContextTemplate.h"

#include <QTest>

namespace {

// A context with a configuration from the environment, a project and an
// account from its file, a zone from the installation and user ADC with a
// quota project; no region and no impersonation.
AuthContext sampleContext()
{
    AuthContext context;
    // Environment, configuration and installation all occur among the sources, so the "sources"
    // row can notice a field that reports another field's source.
    context.activeConfigurationName = SourcedValue{"work", ValueSource::environment};
    context.properties.project = SourcedValue{"acme-prod", ValueSource::configuration};
    context.properties.account = SourcedValue{"me@example.com", ValueSource::configuration};
    context.properties.zone = SourcedValue{"europe-west1-b", ValueSource::installation};
    // These values are positional and must follow the member order of ADCState.
    context.adcState = ADCState{ADCType::userCredentials,
                                "billing-project",
                                std::nullopt,
                                true,
                                "/home/me/.config/gcloud/application_default_credentials.json",
                                ValueSource::configuration};
    return context;
}

} // namespace

class tst_ContextTemplate : public QObject {
    Q_OBJECT
private slots:
    void renders_data();
    void renders();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void saysWhatItReads();
    void keepsTheLabelOnOneLine();
    void theRuleThatAppliesFillsItsFields();
};

// Text between two fields appears only if the later one has a value and a filled field came
// before. In "{project}/{region}@{account}" the slash goes with the empty region, while the @
// stays. In "[{region} {project}]" the space goes because project is the first filled field, but
// the outer brackets stay. Once all fields are empty, even the prefix and suffix vanish. Doubled
// braces stand for literal ones.
void tst_ContextTemplate::renders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const struct {
        const char *name;
        QString text;
        QString expected;
    } rows[] = {
        {"two fields", "{configuration}:{project}", "work:acme-prod"},
        {"every field", "{configuration} {project} {account} {zone} {adc} {quota_project}",
         "work acme-prod me@example.com europe-west1-b authorized_user billing-project"},
        {"sources", "{configuration.source} {project.source} {zone.source} {adc.source}",
         "environment configuration installation configuration"},
        {"an empty field takes the text before it", "{project}/{region}@{account}",
         "acme-prod@me@example.com"},
        {"the first field's text is the prefix", "{region}:{project}", "acme-prod"},
        {"prefix and suffix stay", "[{region} {project}]", "[acme-prod]"},
        {"all empty, nothing at all", "gcp:[{region} {impersonation}]", ""},
        {"an empty field's source is empty too", "{project}{region.source}", "acme-prod"},
        {"no fields", "just text", "just text"},
        {"braces", "{{{project}}}", "{acme-prod}"},
        {"empty template", "", ""},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << row.text << row.expected;
}

void tst_ContextTemplate::renders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto parsed = ContextTemplate::parse(text);
    // error() is meaningful only after a failed parse, so the message is built conditionally.
    QVERIFY2(parsed, qPrintable(parsed ? QString() : parsed.error().errorDescription()));
    QCOMPARE(parsed->render(sampleContext()), expected);
}

void tst_ContextTemplate::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("misspelt field")
        << "{projcet}"
        << "unknown field '{projcet}' in the template; the fields are configuration, project, "
           "account, impersonation, region, zone, adc, quota_project, rule, rule_color, "
           "rule_match, auth";
    // A known field with an unknown part is quoted whole, part included.
    QTest::newRow("unknown part") << "{project.owner}"
                                  << "unknown field '{project.owner}' in the template; the fields "
                                     "are configuration, project, account, impersonation, "
                                     "region, zone, adc, quota_project, rule, rule_color, "
                                     "rule_match, auth";
    // Positions count from 1: the brace is at index 2 and is reported as character 3.
    QTest::newRow("unclosed") << "ab{project"
                              << "unclosed '{' at character 3 of the template";
}

void tst_ContextTemplate::refusesWhatItCannotRead()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const auto parsed = ContextTemplate::parse(text);
    // This must come before error() is read, since a successful parse has none.
    QVERIFY(!parsed);
    QCOMPARE(parsed.error().errorDescription(), message);
}

void tst_ContextTemplate::saysWhatItReads()
{
    const auto plain = ContextTemplate::parse("{configuration}:{project}").value();
    QVERIFY(plain.uses(ContextTemplate::Field::project));
    QVERIFY(!plain.uses(ContextTemplate::Field::adcType));
    QVERIFY(!plain.uses(ContextTemplate::Field::quotaProject));
    // Asking only for a field's source still counts as using that field.
    QVERIFY(ContextTemplate::parse("{adc.source}").value().uses(ContextTemplate::Field::adcType));
    QVERIFY(!plain.usesADC());
    QVERIFY(ContextTemplate::parse("{adc.source}")->usesADC());
    // usesADC() covers the quota project as well as the ADC type.
    QVERIFY(ContextTemplate::parse("[{quota_project}]")->usesADC());
}

void tst_ContextTemplate::keepsTheLabelOnOneLine()
{
    AuthContext context = sampleContext();
    context.properties.project = SourcedValue{"two\nlines\x1b[31m", ValueSource::configuration};
    // The line break and the escape character come out as visible backslash sequences, while the
    // printable "[31m" passes through unchanged.
    QCOMPARE(ContextTemplate::parse("{project}")->render(context), QString("two\\nlines\\x1b[31m"));
    // No ADC at all: its fields are empty, sources included.
    context.adcState = ADCState::empty;
    QCOMPARE(ContextTemplate::parse("{adc}{adc.source}{quota_project.source}")->render(context),
             QString());
}

void tst_ContextTemplate::theRuleThatAppliesFillsItsFields()
{
    const AuthContext context = sampleContext();
    // The suggested rule matches the sample's project, acme-prod, which is what {rule_match}
    // renders below.
    const auto match =
        ContextRuleMatch::first({ContextRule::suggested()}, RuleSubject::of(context));
    QVERIFY(match);
    const auto format =
        ContextTemplate::parse("{rule} {rule_color} {rule_match} {rule.source}:{project}").value();
    QVERIFY(format.usesRules());
    QCOMPARE(format.render(context, match), QString("PROD red acme-prod configuration:acme-prod"));
    // No rule applies: its fields go, with the text before them.
    QCOMPARE(format.render(context), QString("acme-prod"));
    QCOMPARE(ContextTemplate::parse("[{rule}] {project}")->render(context, match),
             QString("[PROD] acme-prod"));
    // A rule without a label still has its colour.
    ContextRuleMatch unlabelled = *match;
    // Only the copy loses its label, so the rule's colour must render without depending on it.
    unlabelled.rule.label.clear();
    QCOMPARE(ContextTemplate::parse("{rule}{rule_color}")->render(context, unlabelled),
             QString("red"));
    QVERIFY(!ContextTemplate::parse("{configuration}:{project}")->usesRules());
}

QTEST_GUILESS_MAIN(tst_ContextTemplate)
#include "tst_ContextTemplate.moc"
