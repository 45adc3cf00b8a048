/*
 * Pins down the text, tooltip and icon name that MenubarTitle derives from an AuthContext, a
 * display format and, where given, a rule match, a template or an error. The helper context()
 * builds the inputs, and most tests are pairs: a _data slot fills a table, and the slot of the
 * same name runs once per row and fetches the columns by name. Results of title() carry a leading
 * space; those of label() do not, and may begin with a rule's label. Apart from constant strings
 * the tests share nothing.
 */
#include "Corvel/MenubarTitle.h"

#include <QtTest>

// The tables below hold these types as columns, which QTest looks up by meta type.
Q_DECLARE_METATYPE(AuthContext)
Q_DECLARE_METATYPE(MenubarDisplayFormat)

namespace {

// A part passed as nullopt or {} leaves its optional unset. An engaged but empty string still
// creates a Project or Account with an empty id or email, which toolTipNamesTheContext relies on.
AuthContext context(const std::optional<QString> &projectId, const std::optional<QString> &email,
                    bool impersonating = false)
{
    AuthContext result;
    // The name differs from the ids used in the rows, so a title built from the name would fail
    // them. Designated initialisers must follow the order in which Project declares its members.
    if (projectId)
        result.activeProject = Project{.id = *projectId,
                                       .name = QStringLiteral("Display Name"),
                                       .projectNumber = std::nullopt,
                                       .isPinned = false,
                                       .lastUsed = std::nullopt};
    if (email)
        result.activeAccount =
            Account{.email = *email, .isActive = true, .accountType = AccountType::user};
    if (impersonating)
        result.impersonatedServiceAccount =
            ServiceAccount{.email = QStringLiteral("deployer@proj.iam.gserviceaccount.com"),
                           .projectId = QStringLiteral("proj"),
                           .displayName = std::nullopt};
    return result;
}

// A single character, so a cut piece spends one place of its limit on it: 19 + 1 = 20.
const QString ellipsis = QString(QChar(0x2026));
// "é" written as e followed by a combining acute accent: two code units, one character.
const QString eAcute = QStringLiteral("e\u0301");

QString repeated(const QString &piece, int count)
{
    return piece.repeated(count);
}

} // namespace

class tst_MenubarTitle : public QObject {
    Q_OBJECT
private slots:
    // A piece standing alone may have 20 characters, and two side by side get 15 each. A piece
    // over its limit keeps one character less than the limit and ends in the ellipsis.
    void title_data()
    {
        using F = MenubarDisplayFormat;
        QTest::addColumn<AuthContext>("context");
        QTest::addColumn<MenubarDisplayFormat>("format");
        QTest::addColumn<QString>("expected");

        const QString id15 = QStringLiteral("project-abc-123");
        const QString id20 = QStringLiteral("my-project-id-twenty");
        const QString id21 = QStringLiteral("my-project-id-twenty1");
        const QString email30 = QStringLiteral("someone.long.name@example.com") + u'x';
        // Guards the fixtures: the rows below depend on these exact lengths, so a careless edit of
        // a string fails here first.
        QCOMPARE(id20.size(), 20);
        QCOMPARE(email30.size(), 30);

        QTest::newRow("before the first load") << AuthContext::empty << F::iconAndProject << "";
        QTest::newRow("icon only hides the project")
            << context(id15, "me@example.com") << F::iconOnly << "";
        QTest::newRow("project of 20 shown whole")
            << context(id20, {}) << F::iconAndProject << " " + id20;
        QTest::newRow("project of 21 cut to 19 and the ellipsis")
            << context(id21, {}) << F::iconAndProject << " " + id21.left(19) + ellipsis;
        QTest::newRow("no project, project format")
            << context({}, "me@example.com") << F::iconAndProject << "";
        // The project has exactly 15 characters and stays whole, while the email of 30 is reduced
        // to 14 and the ellipsis.
        QTest::newRow("project of 15 and an email of 30")
            << context(id15, email30) << F::iconAndProjectAndAccount
            << " " + id15 + " | " + email30.left(14) + ellipsis;
        // The limit applies to each piece separately: the id loses its last six characters
        // although the account is only five long.
        QTest::newRow("project of 16 to 20 whole alone, cut beside the account")
            << context(id20, "a@b.c") << F::iconAndProjectAndAccount
            << " " + id20.left(14) + ellipsis + " | a@b.c";
        // Without a project the account is not shown either. The reverse differs: in the next row
        // a missing account leaves the separator standing at the end.
        QTest::newRow("account without project")
            << context({}, "me@example.com") << F::iconAndProjectAndAccount << "";
        QTest::newRow("project without account")
            << context(id15, {}) << F::iconAndProjectAndAccount << " " + id15 + " | ";
        QTest::newRow("the id, never the display name")
            << context("p", {}) << F::iconAndProject << " p";

        // Characters as the user sees them: a letter and its accent count once
        // and are never split.
        QTest::newRow("20 accented letters are 20 characters")
            << context(repeated(eAcute, 20), {}) << F::iconAndProject << " " + repeated(eAcute, 20);
        // Each letter is two code units, so the input has 42 and the result 38 plus the ellipsis.
        // Cutting after 19 code units would leave nine letters and a bare e.
        QTest::newRow("21 accented letters keep 19 whole ones")
            << context(repeated(eAcute, 21), {}) << F::iconAndProject
            << " " + repeated(eAcute, 19) + ellipsis;
        // A flag is two code points in four UTF-16 units. The 16 flags are 64 units but 16
        // characters, one over the limit of 15, so 14 remain.
        QTest::newRow("emoji flags are one character each")
            << context(QStringLiteral("proj"), repeated(QStringLiteral("\U0001F1EB\U0001F1F7"), 16))
            << F::iconAndProjectAndAccount
            << " proj | " + repeated(QStringLiteral("\U0001F1EB\U0001F1F7"), 14) + ellipsis;
    }

    void title()
    {
        // This local hides the helper function context(), which therefore cannot be called in this
        // body.
        QFETCH(AuthContext, context);
        QFETCH(MenubarDisplayFormat, format);
        QFETCH(QString, expected);
        QCOMPARE(MenubarTitle::title(context, format), expected);
    }

    // The configuration formats keep the limits of the project formats: 20 alone, 15 for each of
    // two.
    void configurationFormats_data()
    {
        using F = MenubarDisplayFormat;
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("project");
        QTest::addColumn<MenubarDisplayFormat>("format");
        QTest::addColumn<QString>("expected");
        const QString name21 = QStringLiteral("a-configuration-of-21");
        QCOMPARE(name21.size(), 21);

        QTest::newRow("configuration") << "prod"
                                       << "acme-prod" << F::iconAndConfiguration << " prod";
        QTest::newRow("configuration of 21 cut to 19 and the ellipsis")
            << name21 << "p" << F::iconAndConfiguration << " " + name21.left(19) + ellipsis;
        QTest::newRow("configuration and project")
            << "prod"
            << "acme-prod" << F::iconAndConfigurationAndProject << " prod | acme-prod";
        // The names have 21 and 18 characters, and 14 of each survive before the ellipsis.
        QTest::newRow("each piece cut at 15")
            << name21 << "project-of-sixteen" << F::iconAndConfigurationAndProject
            << " " + name21.left(14) + ellipsis + " | project-of-six" + ellipsis;
        // A missing project takes the separator with it, unlike the missing account in title_data.
        QTest::newRow("no project: the configuration alone")
            << "prod"
            << "" << F::iconAndConfigurationAndProject << " prod";
        // The newline comes out as a backslash and the letter n, so the name grows from 9 to 10
        // characters.
        QTest::newRow("a line break in a name stays on the line")
            << "two\nlines"
            << "" << F::iconAndConfiguration << " two\\nlines";
    }

    void configurationFormats()
    {
        QFETCH(QString, configuration);
        QFETCH(QString, project);
        QFETCH(MenubarDisplayFormat, format);
        // An empty column means no project here, so it becomes nullopt and not a Project with an
        // empty id.
        AuthContext withName =
            context(project.isEmpty() ? std::nullopt : std::optional(project), {});
        withName.activeConfigurationName = SourcedValue{configuration, ValueSource::configuration};
        QTEST(MenubarTitle::title(withName, format), "expected");
    }

    // Context values are the same for all rows; format, template and rule vary. A rule's label
    // goes in front unless the template places it.
    void customTemplateAndRuleLabel_data()
    {
        using F = MenubarDisplayFormat;
        QTest::addColumn<MenubarDisplayFormat>("format");
        QTest::addColumn<QString>("templateText"); // empty: none (it did not parse)
        QTest::addColumn<bool>("ruleApplies");
        QTest::addColumn<QString>("label");

        QTest::newRow("no rule") << F::iconAndProject << "" << false << "acme-prod";
        QTest::newRow("the rule's label first")
            << F::iconAndProject << "" << true << "PROD acme-prod";
        QTest::newRow("icon only still says it") << F::iconOnly << "" << true << "PROD";
        QTest::newRow("configuration and project")
            << F::iconAndConfigurationAndProject << "" << true << "PROD prod | acme-prod";
        QTest::newRow("a template")
            << F::custom << "{configuration}/{project}" << false << "prod/acme-prod";
        QTest::newRow("a template, the rule's label first")
            << F::custom << "{configuration}/{project}" << true << "PROD prod/acme-prod";
        // Because the template contains {rule}, the label is not put in front as well, which would
        // give "PROD acme-prod PROD".
        QTest::newRow("a template that places the rule itself")
            << F::custom << "{project} {rule}" << true << "acme-prod PROD";
        // With no rule, {rule} expands to nothing and the space before it is dropped too.
        QTest::newRow("a template that places the rule, none applies")
            << F::custom << "{project} {rule}" << false << "acme-prod";
        // Five ids of nine characters and four hyphens make 49. The cut keeps 39, that is four ids
        // and three hyphens, and the ellipsis makes 40.
        QTest::newRow("a template longer than 40 is cut")
            << F::custom << "{project}-{project}-{project}-{project}-{project}" << false
            << "acme-prod-acme-prod-acme-prod-acme-prod" + ellipsis;
        QTest::newRow("no template that parses: the project")
            << F::custom << "" << false << "acme-prod";
    }

    void customTemplateAndRuleLabel()
    {
        QFETCH(MenubarDisplayFormat, format);
        QFETCH(QString, templateText);
        QFETCH(bool, ruleApplies);
        QFETCH(QString, label);
        AuthContext current = context(QStringLiteral("acme-prod"), {});
        current.activeConfigurationName = SourcedValue{"prod", ValueSource::configuration};
        // The project is held twice, in activeProject and here. This one alone is enough for the
        // suggested rule to match, as toolTipSaysWhyAndWhatFailed shows; keep both equal so that
        // rule and label speak of the same project.
        current.properties.project = SourcedValue{"acme-prod", ValueSource::configuration};
        const std::optional<ContextRuleMatch> rule =
            ruleApplies
                ? ContextRuleMatch::first({ContextRule::suggested()}, RuleSubject::of(current))
                : std::nullopt;
        // Checked before the text, so that a change to the suggested rule shows up here and not as
        // a puzzling label.
        QCOMPARE(rule.has_value(), ruleApplies);
        const auto custom = ContextTemplate::parse(templateText);
        // The pointer refers into custom, which must outlive the label() call below.
        const ContextTemplate *parsed =
            templateText.isEmpty() || !custom ? nullptr : &custom.value();
        QCOMPARE(MenubarTitle::label(current, format, parsed, rule), label);
        // Icon only is left out because its tooltip is composed from the context, not copied from
        // the label.
        if (format != MenubarDisplayFormat::iconOnly && !label.isEmpty())
            QCOMPARE(MenubarTitle::toolTip(current, label, format), label);
    }

    // Whatever the panel shows beside the icon, the tooltip names the context.
    void toolTipNamesTheContext_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("toolTip");
        // The configuration goes unused while there is a project; the third row shows it as the
        // fallback.
        QTest::newRow("icon only") << "acme-prod"
                                   << "ada@example.com"
                                   << "prod"
                                   << ""
                                   << "acme-prod | ada@example.com";
        QTest::newRow("icon only, a rule's label") << "acme-prod"
                                                   << ""
                                                   << "prod"
                                                   << "PROD"
                                                   << "PROD acme-prod";
        QTest::newRow("no project: the configuration") << ""
                                                       << ""
                                                       << "prod"
                                                       << ""
                                                       << "prod";
        QTest::newRow("nothing at all") << ""
                                        << ""
                                        << ""
                                        << ""
                                        << "Corvel";
    }

    void toolTipNamesTheContext()
    {
        QFETCH(QString, project);
        QFETCH(QString, account);
        QFETCH(QString, configuration);
        QFETCH(QString, label);
        QFETCH(QString, toolTip);
        // Empty columns arrive as engaged empty strings, so the context holds a Project with an
        // empty id. The expected texts thus require toolTip() to skip empty parts as well as
        // absent ones.
        AuthContext current = context(project, account);
        if (!configuration.isEmpty())
            current.activeConfigurationName =
                SourcedValue{configuration, ValueSource::configuration};
        QCOMPARE(MenubarTitle::toolTip(current, label, MenubarDisplayFormat::iconOnly), toolTip);
        // A format that shows a label: the label.
        QCOMPARE(MenubarTitle::toolTip(current, QStringLiteral("shown"),
                                       MenubarDisplayFormat::iconAndProject),
                 QStringLiteral("shown"));
    }

    void toolTipSaysWhyAndWhatFailed()
    {
        AuthContext current;
        current.properties.project = SourcedValue{"acme-prod", ValueSource::configuration};
        const auto rule =
            ContextRuleMatch::first({ContextRule::suggested()}, RuleSubject::of(current));
        // With nothing to explain the result is nullopt, not an empty string.
        QCOMPARE(MenubarTitle::toolTipDescription(std::nullopt, std::nullopt), std::nullopt);
        QCOMPARE(MenubarTitle::toolTipDescription(rule, std::nullopt),
                 QStringLiteral("Project acme-prod matches the rule *prod*"));
        // The tooltip drops "ERROR:" and the command in parentheses and joins the second line with
        // a space. AppError::headline() keeps the parenthesised command.
        const AppError offline = AppError::commandFailed(
            1, QStringLiteral("ERROR: (gcloud.projects.list) network down\nmore advice\n"));
        QCOMPARE(MenubarTitle::toolTipDescription(rule, offline),
                 QStringLiteral("Project acme-prod matches the rule *prod*\nThe last refresh "
                                "failed: network down more advice"));
    }

    // In these rows the impersonated account alone decides the icon; project and account make no
    // difference.
    void iconFollowsImpersonation_data()
    {
        QTest::addColumn<AuthContext>("context");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before the first load") << AuthContext::empty << "corvel";
        QTest::newRow("plain account") << context("proj", "me@example.com") << "corvel";
        QTest::newRow("impersonating")
            << context("proj", "me@example.com", true) << "corvel-impersonating";
        // The format hides the title, never the icon's meaning.
        QTest::newRow("impersonating without project")
            << context({}, {}, true) << "corvel-impersonating";
    }

    void iconFollowsImpersonation()
    {
        QFETCH(AuthContext, context);
        QFETCH(QString, expected);
        QCOMPARE(MenubarTitle::iconName(context), expected);
    }
};

// Runs the slots under QCoreApplication, so no display is needed. The .moc include must follow
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_MenubarTitle)
#include "tst_MenubarTitle.moc"
