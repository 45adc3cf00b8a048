/*
 * Checks how context rules match, which of several applies, what they are compared with and how
 * they are stored. Single patterns are tried as shell globs first; ContextRuleMatch then takes a
 * list in order and reports the first rule whose target value in a RuleSubject matches. That
 * subject is derived from an AuthContext, either as it stands or as a switch would leave it, and
 * there the source of each value decides whether it may change. The last test sends lists through
 * encode() and decode(). The tests share no state and need no display.
 */
#include "Models/ContextRule.h"
#include "Models/ContextRuleMatch.h"
#include "Models/RuleSubject.h"

#include <QJsonDocument>
#include <QTest>

using OptionalString = std::optional<QString>;
using Target = ContextRule::Target;

namespace {

ContextRule rule(Target target, const QString &pattern, const QString &label = {},
                 RuleColor color = RuleColor::red)
{
    // The fields not named, confirmation and time limit, keep their defaults. Designated
    // initializers have to follow the order in which ContextRule declares its fields.
    return ContextRule{.target = target, .pattern = pattern, .color = color, .label = label};
}

// The default source is the one a switch can replace. Tests of values that stay put pass
// environment or installation.
SourcedValue sourced(const QString &value, ValueSource source = ValueSource::configuration)
{
    return SourcedValue{value, source};
}

} // namespace

class tst_ContextRule : public QObject {
    Q_OBJECT
private slots:
    void patternsMatchAsShellGlobs_data();
    void patternsMatchAsShellGlobs();
    void firstMatchingRuleWins_data();
    void firstMatchingRuleWins();
    void aNameTriedOutMatchesWhateverTheTarget();
    void subjectIsWhatGcloudUses();
    void switchesPredictWhatGcloudWouldUse();
    void storedFormRoundTripsAndRefusesWhatItCannotRead();
};

void tst_ContextRule::patternsMatchAsShellGlobs_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("matches");
    const auto row = [](const char *name, const char *pattern, const char *value, bool matches) {
        QTest::newRow(name) << QString(pattern) << QString(value) << matches;
    };
    row("contains", "*prod*", "acme-prod-1", true);
    row("contains at the start", "*prod*", "prod", true);
    row("does not contain", "*prod*", "acme-staging", false);
    row("letter case is ignored", "*prod*", "Acme-PROD", true);
    // The pattern has to cover the whole value. A rule for a part of a name needs its stars, as in
    // *prod*.
    row("whole value, not a part", "prod", "acme-prod", false);
    row("exact", "prod", "prod", true);
    row("prefix", "prod-*", "prod-eu", true);
    row("prefix needs it at the start", "prod-*", "xprod-eu", false);
    row("question mark is one character", "prod-?", "prod-1", true);
    row("question mark is not two", "prod-?", "prod-12", false);
    // A question mark stands for exactly one character: prod-1 fits, while prod-12 has one too
    // many and prod- one too few.
    row("question mark is not none", "prod-?", "prod-", false);
    row("set", "prod-[abc]", "prod-b", true);
    row("set misses", "prod-[abc]", "prod-d", false);
    row("range", "db-[0-9]", "db-7", true);
    row("range misses", "db-[0-9]", "db-x", false);
    row("negated set with !", "[!d]*", "prod", true);
    row("negated set with ! misses", "[!d]*", "dev", false);
    // ^ negates a set just as ! does. Were it an ordinary member, [^d] would accept the d of dev
    // and this row would be true.
    row("negated set with ^", "[^d]*", "dev", false);
    // A ] straight after the opening bracket does not close the set, so []x] is the set of ] and
    // x.
    row("] first in a set is a member", "[]x]", "]", true);
    // Without a closing bracket there is no set, and [ stands for itself. The next row shows that
    // it is not simply dropped: ab does not match.
    row("unclosed [ is literal", "a[b", "a[b", true);
    row("unclosed [ matches nothing else", "a[b", "ab", false);
    // The doubled backslash is C++ spelling; the pattern is a\*b, in which the star has lost its
    // special meaning.
    row("backslash makes * literal", "a\\*b", "a*b", true);
    row("backslash-escaped * is not a wildcard", "a\\*b", "axb", false);
    row("regex characters are literal", "a.b+(c)", "a.b+(c)", true);
    row("dot is not any character", "a.b", "axb", false);
    // Globs for file names commonly stop a star at a slash. These values are not paths, so the
    // star runs across it.
    row("star crosses a slash", "*", "a/b", true);
    row("account", "*@acme.com", "Me@ACME.com", true);
    row("service-account domain", "*.iam.gserviceaccount.com", "ci@p.iam.gserviceaccount.com",
        true);
    // An empty pattern does not even match an empty value. A rule whose pattern is still to be
    // typed therefore marks nothing.
    row("empty pattern matches nothing", "", "", false);
    row("empty pattern, any value", "", "prod", false);
    // The star accepts an empty value. A value that is not set at all is another case, decided in
    // the table of firstMatchingRuleWins.
    row("star matches the empty value", "*", "", true);
}

void tst_ContextRule::patternsMatchAsShellGlobs()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, matches);
    // Checked for each row, since an invalid expression matches nothing and would let the rows
    // that expect false pass for the wrong reason.
    QVERIFY(ContextRule::globExpression(pattern).isValid());
    // The value is handed over directly, so the target given here has no influence on the result.
    QCOMPARE(rule(Target::project, pattern).matches(value), matches);
}

void tst_ContextRule::firstMatchingRuleWins_data()
{
    QTest::addColumn<QList<ContextRule>>("rules");
    QTest::addColumn<RuleSubject>("subject");
    // The index of the rule that applies, -1 for none.
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("matchedValue");

    const RuleSubject prod{.configuration = QString("prod"),
                           .project = QString("acme-prod"),
                           .account = QString("me@acme.com")};
    const RuleSubject staging{.configuration = QString("staging"),
                              .project = QString("acme-staging"),
                              .account = QString("me@acme.com")};
    // All three values are unset, which is not the same as being empty strings.
    const RuleSubject empty{};
    // acme-prod matches both of these rules and acme-staging just the second, so one list serves
    // both the tie and the fall through.
    const QList<ContextRule> byProject{rule(Target::project, "*prod*", "PROD"),
                                       rule(Target::project, "acme-*", "ACME")};
    const QList<ContextRule> byEach{rule(Target::configuration, "staging", "STG"),
                                    rule(Target::account, "*@acme.com", "ACME"),
                                    rule(Target::project, "*prod*", "PROD")};

    QTest::newRow("no rules") << QList<ContextRule>{} << prod << -1 << QString();
    QTest::newRow("the first of two that match") << byProject << prod << 0 << QString("acme-prod");
    QTest::newRow("the second when the first does not")
        << byProject << staging << 1 << QString("acme-staging");
    // The subject prod fails the rule for the configuration staging at index 0, then its account
    // matches at index 1. The project rule at index 2 would match too but comes too late.
    QTest::newRow("order decides, not the target") << byEach << prod << 1 << QString("me@acme.com");
    QTest::newRow("configuration rule") << byEach << staging << 0 << QString("staging");
    QTest::newRow("nothing set matches nothing, not even *")
        << QList<ContextRule>{rule(Target::project, "*")} << empty << -1 << QString();
    // The project acme-prod would fit the pattern, but the rule asks for the configuration, and
    // that is default.
    QTest::newRow("only the target is looked at")
        << QList<ContextRule>{rule(Target::configuration, "*prod*")}
        << RuleSubject{.configuration = QString("default"), .project = QString("acme-prod")} << -1
        << QString();
    // The skipped rule still counts in the numbering: the match is at index 1, its place in the
    // full list.
    QTest::newRow("an empty pattern is skipped")
        << QList<ContextRule>{rule(Target::project, ""), rule(Target::project, "*")} << prod << 1
        << QString("acme-prod");
}

void tst_ContextRule::firstMatchingRuleWins()
{
    QFETCH(QList<ContextRule>, rules);
    QFETCH(RuleSubject, subject);
    QFETCH(int, expected);
    QFETCH(QString, matchedValue);
    const std::optional<ContextRuleMatch> match = ContextRuleMatch::first(rules, subject);
    // Handled apart, because without a match there is nothing to dereference and -1 is no index
    // into the rules.
    if (expected < 0) {
        QCOMPARE(match, std::nullopt);
        return;
    }
    // Leaves the test function when there is no match, so the lines below may dereference it.
    QVERIFY(match);
    QCOMPARE(match->index, expected);
    QCOMPARE(match->rule, rules[expected]);
    QCOMPARE(match->value, matchedValue);
}

void tst_ContextRule::aNameTriedOutMatchesWhateverTheTarget()
{
    const QList<ContextRule> rules{rule(Target::configuration, "prod", "CFG"),
                                   rule(Target::project, "*prod*", "PROD")};
    // A bare name has no target, so it is held against each pattern in turn. "prod" fits both
    // rules and the first wins; "acme-prod" is not the whole of the pattern prod and so falls to
    // the second.
    QCOMPARE(ContextRuleMatch::firstForName(rules, "prod")->index, 0);
    QCOMPARE(ContextRuleMatch::firstForName(rules, "acme-prod")->index, 1);
    QCOMPARE(ContextRuleMatch::firstForName(rules, "staging"), std::nullopt);
}

void tst_ContextRule::subjectIsWhatGcloudUses()
{
    AuthContext context;
    // The three values come from three different sources, and the subject takes them all alike: it
    // asks what is in effect, not where it was set.
    context.activeConfigurationName = sourced("prod", ValueSource::environment);
    context.properties.project = sourced("acme-prod", ValueSource::installation);
    // gcloud uses the account whether or not it has credentials.
    context.properties.account = sourced("me@acme.com");
    QCOMPARE(RuleSubject::of(context), (RuleSubject{.configuration = QString("prod"),
                                                    .project = QString("acme-prod"),
                                                    .account = QString("me@acme.com")}));
    QCOMPARE(RuleSubject::of(AuthContext::empty), RuleSubject{});
}

void tst_ContextRule::switchesPredictWhatGcloudWouldUse()
{
    AuthContext context;
    context.activeConfigurationName = sourced("dev");
    context.properties.project = sourced("acme-dev");
    context.properties.account = sourced("me@acme.com");
    ConfigProperties prodProperties;
    prodProperties.project = QString("acme-prod");
    prodProperties.account = QString("ci@acme.com");
    const Configuration prod{"prod", false, prodProperties};
    // A configuration that sets no property, to show what is left of the old values after
    // switching to it.
    const Configuration bare{"bare", false, ConfigProperties{}};

    QCOMPARE(RuleSubject::afterProjectSwitch(context, "acme-prod").project, "acme-prod");
    QCOMPARE(RuleSubject::afterAccountSwitch(context, "ci@acme.com").account, "ci@acme.com");
    QCOMPARE(RuleSubject::afterActivating(context, prod),
             (RuleSubject{.configuration = QString("prod"),
                          .project = QString("acme-prod"),
                          .account = QString("ci@acme.com")}));
    // The project and account of dev do not carry over. They belonged to the configuration being
    // left, and bare sets none of its own.
    QCOMPARE(RuleSubject::afterActivating(context, bare),
             (RuleSubject{.configuration = QString("bare")}));

    // Values the environment sets stay, whatever is switched.
    AuthContext pinned = context;
    pinned.properties.project = sourced("acme-dev", ValueSource::environment);
    QCOMPARE(RuleSubject::afterProjectSwitch(pinned, "acme-prod").project, "acme-dev");
    // The project acme-prod of the activated configuration loses against the one from the
    // environment.
    QCOMPARE(RuleSubject::afterActivating(pinned, prod).project, "acme-dev");
    pinned.activeConfigurationName = sourced("dev", ValueSource::environment);
    QCOMPARE(RuleSubject::afterActivating(pinned, prod), RuleSubject::of(pinned));
    // The installation's value stays where the configuration sets none.
    AuthContext installed = context;
    installed.properties.account = sourced("me@acme.com", ValueSource::installation);
    // The same switch to bare emptied the account above, where it came from the configuration.
    // Here it comes from the installation, which the switch does not touch.
    QCOMPARE(RuleSubject::afterActivating(installed, bare).account, "me@acme.com");
}

void tst_ContextRule::storedFormRoundTripsAndRefusesWhatItCannotRead()
{
    // The two rules differ in target, colour, label, confirmation and time limit, so a field lost
    // on the way shows up in the comparison.
    const QList<ContextRule> rules{
        ContextRule::suggested(),
        ContextRule{.target = Target::account,
                    .pattern = "*@acme.com",
                    .color = RuleColor::purple,
                    .label = QString(),
                    .confirmSwitch = false,
                    .timeLimitSeconds = 1800},
    };
    QCOMPARE(ContextRule::decode(ContextRule::encode(rules)), rules);
    // No limit is not written, so a version without limits reads the rule.
    QVERIFY(!ContextRule::encode({ContextRule::suggested()}).contains("timeLimit"));
    // An empty list is a valid stored form and reads as a list without rules, unlike the empty
    // text below, which is refused.
    QCOMPARE(ContextRule::decode("[]"), QList<ContextRule>{});
    QCOMPARE(ContextRule::suggested().pattern, "*prod*");
    QCOMPARE(ContextRule::suggested().label, "PROD");
    QCOMPARE(ContextRule::suggested().color, RuleColor::red);

    // A missing label and confirmation read as empty and false.
    QCOMPARE(ContextRule::decode(R"([{"target":"configuration","pattern":"p","color":"blue"}])"),
             (QList<ContextRule>{ContextRule{
                 .target = Target::configuration, .pattern = "p", .color = RuleColor::blue}}));
    // Each of these must give no list at all: wrong outer shape, unknown target, a colour in the
    // wrong letter case, a missing or mistyped field, and limits that are negative, fractional,
    // text or one second over a day. In the last one a good rule stands before a bad one, and the
    // whole list is refused, not read in part.
    for (const char *unreadable : {
             "",
             "{}",
             "not json",
             R"([1])",
             R"([{"target":"region","pattern":"p","color":"red"}])",
             R"([{"target":"project","pattern":"p","color":"Red"}])",
             R"([{"target":"project","color":"red"}])",
             R"([{"target":"project","pattern":7,"color":"red"}])",
             R"([{"target":"project","pattern":"p","color":"red","confirm":"yes"}])",
             R"([{"target":"project","pattern":"p","color":"red","timeLimit":-1}])",
             R"([{"target":"project","pattern":"p","color":"red","timeLimit":1.5}])",
             R"([{"target":"project","pattern":"p","color":"red","timeLimit":"60"}])",
             R"([{"target":"project","pattern":"p","color":"red","timeLimit":86401}])",
             R"([{"target":"project","pattern":"p","color":"red"}, {}])",
         }) {
        // The text itself is the failure message, so a failing run names the input that was
        // wrongly accepted.
        QVERIFY2(!ContextRule::decode(unreadable), unreadable);
    }
}

QTEST_GUILESS_MAIN(tst_ContextRule)
#include "tst_ContextRule.moc"
