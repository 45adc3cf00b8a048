// The account and configuration sections: symbols, badges, the empty text,
// the project line, and switching by click (also on the active row).
#include "TarnwickUI/AccountSwitcherView.h"
#include "TarnwickUI/ConfigurationSwitcherView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/SymbolLabel.h"
#include "support/ViewFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;

namespace {

const QString person = QStringLiteral("ann@example.com");
const QString robot = QStringLiteral("deployer@prod-123.iam.gserviceaccount.com");

bool hasActiveBadge(const RowButton *row)
{
    const auto badges = row->findChildren<StatusBadge *>();
    return badges.size() == 1 && badges.first()->text() == u"active";
}

} // namespace

class tst_SwitcherViews : public QObject {
    Q_OBJECT

private slots:
    void accountRowsShowKindBadgeAndTint()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {robot, person};
        h.reader.active().account = person;
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        AccountSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        QCOMPARE(view.rows().size(), 2);
        QVERIFY(!child<QLabel>(view, "emptyText")->isVisible());
        // Sorted by e-mail, as the state keeps them.
        const RowButton *first = view.rows().at(0);
        const RowButton *second = view.rows().at(1);
        QCOMPARE(first->findChild<ElidedLabel *>()->text(), person);
        QCOMPARE(first->findChild<SymbolLabel *>()->symbolName(), QStringLiteral("person.fill"));
        QVERIFY(hasActiveBadge(first) && first->isHighlighted());
        QCOMPARE(second->findChild<ElidedLabel *>()->text(), robot);
        QCOMPARE(second->findChild<SymbolLabel *>()->symbolName(),
                 QStringLiteral("gearshape.fill"));
        QVERIFY(!hasActiveBadge(second) && !second->isHighlighted());
        QCOMPARE(first->accessibleName(), person + QStringLiteral(", active"));
    }

    void withoutAccountsOnlyTheEmptyText()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        AccountSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        QVERIFY(view.rows().isEmpty());
        QVERIFY(child<QLabel>(view, "emptyText")->isVisible());
        QCOMPARE(child<QLabel>(view, "emptyText")->text(),
                 QStringLiteral("No authenticated accounts"));
    }

    // The active row is not special: pressing it switches all the same.
    void clickingAnAccountSwitchesEvenTheActiveOne()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {person, robot};
        h.reader.active().account = person;
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        AccountSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        h.executor.answer(GCloudCommand::setAccount(robot),
                          {.sideEffect = [&] { h.reader.active().account = robot; }});
        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::setAccount(robot)), 1);
        // The rows are rebuilt from the new list: the badge moved.
        QTRY_VERIFY(view.rows().size() == 2 && hasActiveBadge(view.rows().at(1)));
        QVERIFY(!hasActiveBadge(view.rows().at(0)));

        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::setAccount(robot)), 2);
    }

    void configurationRowsShowTheirProjectAndTheActiveBadge()
    {
        StateHarness h;
        h.reader.configurations[QStringLiteral("default")] = {
            QStringLiteral("prod-123"), person, {}, {}, {}};
        h.reader.configurations[QStringLiteral("scratch")] = {};
        h.reader.activeName = QStringLiteral("default");
        ViewFixtures::loadProjects(h, {});
        int managerOpened = 0;
        SwitchGuard guard(h.state);
        ConfigurationSwitcherView view(h.state, guard, [&] { ++managerOpened; });
        ViewFixtures::show(view);

        QCOMPARE(view.rows().size(), 2);
        const RowButton *active = view.rows().at(0);
        const RowButton *other = view.rows().at(1);
        QCOMPARE(active->findChild<ElidedLabel *>(QStringLiteral("configurationName"))->text(),
                 QStringLiteral("default"));
        QCOMPARE(active->findChild<ElidedLabel *>(QStringLiteral("configurationProject"))->text(),
                 QStringLiteral("prod-123"));
        QVERIFY(hasActiveBadge(active) && active->isHighlighted());
        // Without a project property only the name.
        QCOMPARE(other->findChildren<ElidedLabel *>().size(), 1);
        QVERIFY(!hasActiveBadge(other) && !other->isHighlighted());

        QCOMPARE(child<QPushButton>(view, "manageButton")->text(),
                 QStringLiteral("Manage Configurations..."));
        QTest::mouseClick(child<QPushButton>(view, "manageButton"), Qt::LeftButton);
        QCOMPARE(managerOpened, 1);
    }

    void clickingAConfigurationActivatesIt()
    {
        StateHarness h;
        h.reader.configurations[QStringLiteral("default")] = {};
        h.reader.configurations[QStringLiteral("scratch")] = {};
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        ConfigurationSwitcherView view(h.state, guard, {});
        ViewFixtures::show(view);

        h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("scratch")),
                          {.sideEffect = [&] { h.reader.activeName = QStringLiteral("scratch"); }});
        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_VERIFY(view.rows().size() == 2 && hasActiveBadge(view.rows().at(1)));
        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("scratch"))),
                 2);
    }

    // A switch started from a row runs to its end when the section is gone.
    void aSwitchOutlivesItsSection()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {person, robot};
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        auto *view = new AccountSwitcherView(h.state, guard);
        ViewFixtures::show(*view);
        h.executor.answer(GCloudCommand::setAccount(robot),
                          {.delay = std::chrono::milliseconds(50),
                           .sideEffect = [&] { h.reader.active().account = robot; }});
        QTest::mouseClick(view->rows().at(1), Qt::LeftButton);
        delete view;
        QTRY_VERIFY(h.state.currentContext().activeAccount.has_value());
        QCOMPARE(h.state.currentContext().activeAccount->email, robot);
    }

    // A long e-mail is shortened in the middle: the domain stays in sight.
    void aLongEmailKeepsItsDomain()
    {
        const QString longEmail = QStringLiteral("a-very-long-service-account-name-for-testing@"
                                                 "some-project-id-123456.iam.gserviceaccount.com");
        StateHarness h;
        h.reader.authenticatedAccounts = {longEmail};
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        AccountSwitcherView view(h.state, guard);
        view.setFixedWidth(376);
        ViewFixtures::show(view);

        const ElidedLabel *email = view.rows().first()->findChild<ElidedLabel *>();
        QVERIFY(email->isElided());
        const QString shown = email->shownText();
        QVERIFY2(shown.startsWith(u"a-very") && shown.endsWith(u"gserviceaccount.com"),
                 qPrintable(shown));
        QVERIFY(view.rows().first()->geometry().right() < view.width());
    }
};

QTEST_MAIN(tst_SwitcherViews)
#include "tst_SwitcherViews.moc"
