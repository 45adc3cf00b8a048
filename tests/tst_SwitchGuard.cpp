// Confirmation before a switch from the popup into a context a rule marks:
// which switches ask (a table), and the question in the popup, answered with
// the mouse and the keyboard, Escape cancelling before the popup would close.
#include "support/AwaitTask.h"
#include "support/ViewFixtures.h"

#include "Corvel/PopupWindow.h"
#include "Desktop/SecretClipboard.h"
#include "TarnwickUI/AccountSwitcherView.h"
#include "TarnwickUI/ConfigurationListView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/ProjectListView.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ViewFixtures::child;

namespace {

// The account of both configurations, so the active one at the start; switching to the other
// account, deployer, is a real change.
const QString me = QStringLiteral("me@acme.com");
const QString deployer = QStringLiteral("deploy@acme-prod.iam.gserviceaccount.com");

// The colour is fixed at red because no test here compares it; target, pattern, label and confirm
// are what the cases vary.
ContextRule rule(ContextRule::Target target, const QString &pattern, const QString &label,
                 bool confirm)
{
    return ContextRule{.target = target,
                       .pattern = pattern,
                       .color = RuleColor::red,
                       .label = label,
                       .confirmSwitch = confirm};
}

// Configurations dev (active, project acme-dev) and prod (project acme-prod),
// two accounts, the projects of both.
void fill(StateHarness &h)
{
    h.reader.activeName = QStringLiteral("dev");
    h.reader.configurations[QStringLiteral("dev")] = {QStringLiteral("acme-dev"), me, {}, {}, {}};
    h.reader.configurations[QStringLiteral("prod")] = {QStringLiteral("acme-prod"), me, {}, {}, {}};
    h.reader.authenticatedAccounts = {deployer, me};
    // Only these two projects are loaded. The acme-prod-eu that confirmRunsCancelDrops switches to
    // later is not among them.
    ViewFixtures::loadProjects(h, {{"acme-dev", "Dev"}, {"acme-prod", "Prod"}});
}

} // namespace

// Each test function, and each row of the table, builds its own StateHarness and fills it again,
// so a switch made in one case cannot leak into the next.
class tst_SwitchGuard : public QObject {
    Q_OBJECT
private slots:
    void whichSwitchesAsk_data();
    void whichSwitchesAsk();
    void confirmRunsCancelDrops();
    void thePopupAsksAndTheKeyboardAnswers();
};

// Every row starts from what fill sets up, with dev and acme-dev active. The kind selects which
// SwitchGuard method is called, target is its argument, and asks is whether a question must be
// left pending.
void tst_SwitchGuard::whichSwitchesAsk_data()
{
    QTest::addColumn<QList<ContextRule>>("rules");
    QTest::addColumn<QString>("kind"); // project, account, configuration
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("asks");
    using Target = ContextRule::Target;
    const QList<ContextRule> prodProjects{rule(Target::project, "*prod*", "PROD", true)};

    // A value must have exactly its column's type, so the empty list is spelled out as
    // QList<ContextRule>; plain string literals are turned into QString by Qt Test.
    QTest::newRow("no rules") << QList<ContextRule>{} << "project"
                              << "acme-prod" << false;
    QTest::newRow("into a project that asks") << prodProjects << "project"
                                              << "acme-prod" << true;
    QTest::newRow("into a project no rule marks") << prodProjects << "project"
                                                  << "acme-dev" << false;
    QTest::newRow("a rule that does not ask")
        << QList{rule(Target::project, "*prod*", "PROD", false)} << "project"
        << "acme-prod" << false;
    // The rule is for projects but the target is a configuration name. The question comes from the
    // project that fill gives prod, acme-prod, which matches *prod*.
    QTest::newRow("a configuration whose project the rule marks") << prodProjects << "configuration"
                                                                  << "prod" << true;
    QTest::newRow("a configuration rule")
        << QList{rule(Target::configuration, "prod", "PROD", true)} << "configuration"
        << "prod" << true;
    QTest::newRow("an account rule")
        << QList{rule(Target::account, "*@acme-prod.iam.gserviceaccount.com", "SA", true)}
        << "account" << deployer << true;
    // Both rules fit this switch: the first by the name prod, the second through the project
    // acme-prod. The order in the list decides, so the first one's false wins and the later true
    // is not consulted.
    QTest::newRow("the first rule decides: one that does not ask")
        << QList{rule(Target::configuration, "prod", "CFG", false),
                 rule(Target::project, "*prod*", "PROD", true)}
        << "configuration"
        << "prod" << false;
}

void tst_SwitchGuard::whichSwitchesAsk()
{
    QFETCH(QList<ContextRule>, rules);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(bool, asks);
    StateHarness h;
    fill(h);
    h.settings.setContextRules(rules);
    // The guard works on h.state, so it is declared after h and destroyed before it.
    SwitchGuard guard(h.state);
    // Drops whatever the setup ran, so that the list checked at the end holds only what the switch
    // itself caused.
    h.executor.executed.clear();

    if (kind == u"project")
        guard.switchProject(target);
    else if (kind == u"account")
        guard.switchAccount(target);
    else
        guard.activateConfiguration(target);
    // Lets a switch that was started finish; when the guard asks, nothing was started and this
    // passes at once.
    QTRY_COMPARE(h.executor.running, 0);
    QCOMPARE(guard.pending().has_value(), asks);
    // Asking runs nothing; not asking runs the switch at once.
    QCOMPARE(h.executor.executed.isEmpty(), asks);
}

void tst_SwitchGuard::confirmRunsCancelDrops()
{
    StateHarness h;
    fill(h);
    h.settings.setContextRules({rule(ContextRule::Target::project, "*prod*", "PROD", true)});
    SwitchGuard guard(h.state);
    QSignalSpy changes(&guard, &SwitchGuard::pendingChanged);
    // The scripted answer also rewrites the project in the reader's active configuration; the wait
    // for acme-prod in currentContext below depends on that.
    h.executor.answer(GCloudCommand::setProject("acme-prod"), {.sideEffect = [&h] {
                          h.reader.active().project = QStringLiteral("acme-prod");
                      }});

    guard.switchProject("acme-prod");
    // The pending target carries its kind in front, "project acme-prod", while match.value is the
    // bare value the pattern matched.
    QCOMPARE(guard.pending()->target, "project acme-prod");
    QCOMPARE(guard.pending()->match.value, "acme-prod");
    guard.cancel();
    QVERIFY(!guard.pending());
    QCOMPARE(h.executor.count(GCloudCommand::setProject("acme-prod")), 0);

    guard.switchProject("acme-prod");
    guard.confirm();
    QTRY_COMPARE(h.state.currentContext().activeProject->id, "acme-prod");
    QCOMPARE(h.executor.count(GCloudCommand::setProject("acme-prod")), 1);
    // Two for each question: one when it is raised and one when it is settled, by cancel the first
    // time and by confirm the second.
    QCOMPARE(changes.count(), 4);

    // Already where the rule applies: another switch within it does not ask again.
    h.executor.answer(GCloudCommand::setProject("acme-prod-eu"), ScriptedExecutor::success());
    // The active project is now acme-prod, which matches *prod* just as acme-prod-eu does, so the
    // switch stays under the same rule and runs directly.
    guard.switchProject("acme-prod-eu");
    QVERIFY(!guard.pending());
    QTRY_COMPARE(h.executor.count(GCloudCommand::setProject("acme-prod-eu")), 1);
}

void tst_SwitchGuard::thePopupAsksAndTheKeyboardAnswers()
{
    StateHarness h;
    fill(h);
    h.settings.setContextRules({rule(ContextRule::Target::project, "*prod*", "PROD", true)});
    // Declared ahead of the window, like h, so both are still alive while the window is destroyed.
    SecretClipboard clipboard;
    PopupWindow window(WindowSystem::Kind::wayland);
    auto *popup = new PopupView(h.state, clipboard, {});
    window.setView(popup);
    window.resize(PopupView::fixedSize);
    ViewFixtures::show(window);
    // A widget reports hasFocus only in the active window, and the checks below rest on it.
    window.activateWindow();
    auto *confirmation = child<QWidget>(popup, "switchConfirmation");
    QVERIFY(!confirmation->isVisible());

    // A click on the configuration "prod" asks: its project is marked.
    auto *configurations = child<ConfigurationListView>(popup, "configurationList");
    // Stays -1 when no row is called prod, which stops the test before a click on a row that does
    // not exist.
    int prodRow = -1;
    for (int row = 0; row < configurations->model()->rowCount(); ++row) {
        if (configurations->model()->index(row, 0).data().toString() == u"prod")
            prodRow = row;
    }
    QVERIFY(prodRow >= 0);
    const auto clickProd = [&] {
        // An item view receives its mouse events on the viewport, so the click goes there and not
        // to the view itself.
        QTest::mouseClick(configurations->viewport(), Qt::LeftButton, {},
                          configurations->rowRect(prodRow).center());
    };
    clickProd();
    QVERIFY(confirmation->isVisible());
    QCOMPARE(child<QLabel>(confirmation, "switchQuestion")->text(),
             "Switch to configuration prod?");
    QCOMPARE(child<ElidedLabel>(confirmation, "switchReason")->text(),
             "Project acme-prod matches *prod*, which asks first.");
    QCOMPARE(child<StatusBadge>(confirmation, "switchRuleBadge")->text(), "PROD");
    auto *cancel = child<QPushButton>(confirmation, "cancelSwitchButton");
    auto *confirm = child<QPushButton>(confirmation, "confirmSwitchButton");
    // Focus starts on Cancel, so a stray Enter drops the switch. It is waited for because it may
    // arrive only after the event loop has run.
    QTRY_VERIFY(cancel->hasFocus());

    // Enter on the focused Cancel changes nothing; Escape cancels, the popup stays.
    QTest::keyClick(cancel, Qt::Key_Return);
    QVERIFY(!confirmation->isVisible());
    clickProd();
    QTRY_VERIFY(cancel->hasFocus());
    QTest::keyClick(cancel, Qt::Key_Escape);
    QVERIFY(!confirmation->isVisible());
    QVERIFY(window.isVisible());
    // Covers both dismissals above, the one by Enter and the one by Escape.
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration("prod")), 0);

    // Tab to Switch, Enter: the switch runs.
    h.executor.answer(GCloudCommand::activateConfiguration("prod"),
                      {.sideEffect = [&h] { h.reader.activeName = QStringLiteral("prod"); }});
    clickProd();
    QTRY_VERIFY(cancel->hasFocus());
    // Each a Tab stop named apart from every other in the popup.
    QCOMPARE(confirm->accessibleName(), "Switch to configuration prod");
    QStringList names;
    for (QWidget *stop : popup->findChildren<QWidget *>()) {
        // Tests the TabFocus bit and not equality, since StrongFocus and WheelFocus contain it
        // too. Hidden and disabled widgets are skipped because Tab does not stop at them.
        if (stop->isVisible() && stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus))
            names.append(stop->accessibleName());
    }
    // A count of 1 is the button's own entry; 2 would mean another stop has the same name.
    QCOMPARE(names.count(cancel->accessibleName()), 1);
    QCOMPARE(names.count(confirm->accessibleName()), 1);
    QTest::keyClick(cancel, Qt::Key_Tab);
    QVERIFY(confirm->hasFocus());
    QTest::keyClick(confirm, Qt::Key_Backtab);
    QVERIFY(cancel->hasFocus());
    QTest::keyClick(cancel, Qt::Key_Tab);
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(!confirmation->isVisible());
    // The question closes at once, but the new configuration shows only after the command has run,
    // hence the wait.
    QTRY_COMPARE(h.state.currentContext().activeConfiguration->name, "prod");
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration("prod")), 1);

    // Escape with nothing to answer closes the popup as before.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// The popup is made of widgets, which need the application object that this macro creates.
QTEST_MAIN(tst_SwitchGuard)
#include "tst_SwitchGuard.moc"
