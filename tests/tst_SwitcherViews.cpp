// The account and configuration sections: symbols, badges, the empty text,
// the project line, and switching by click (also on the active row).
#include "TarnwickUI/AccountSwitcherView.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ConfigurationListView.h"
#include "TarnwickUI/ConfigurationSwitcherView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/SymbolLabel.h"
#include "support/ViewFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ViewFixtures::child;

namespace {

// The two addresses cover both kinds of account: the gserviceaccount.com one gets the gear symbol,
// the other the person. In sorted order "ann" comes before "deployer", so the person is row 0 and
// the robot row 1 wherever both are listed.
const QString person = QStringLiteral("ann@example.com");
const QString robot = QStringLiteral("deployer@prod-123.iam.gserviceaccount.com");

// True only for exactly one badge anywhere below the row, reading "active". The negated form
// therefore also holds for a row with no badge at all.
bool hasActiveBadge(const RowButton *row)
{
    const auto badges = row->findChildren<StatusBadge *>();
    return badges.size() == 1 && badges.first()->text() == u"active";
}

const QAbstractItemModel *configurationRows(const ConfigurationSwitcherView &view)
{
    return child<ConfigurationListView>(view, "configurationList")->model();
}

} // namespace

// Each test builds its own harness, so no state carries over between them. The harness is declared
// first, then the guard, then the view: the view refers to both others, and locals are destroyed
// in reverse order.
class tst_SwitcherViews : public QObject {
    Q_OBJECT

private slots:
    void accountRowsShowKindBadgeAndTint()
    {
        StateHarness h;
        // Given in reverse order on purpose: the robot comes first here but must appear as the
        // second row, which shows that the list is sorted and not merely copied.
        h.reader.authenticatedAccounts = {robot, person};
        h.reader.active().account = person;
        // The reader is filled before this call, so the view is built on a state that has already
        // loaded the accounts.
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        AccountSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        QCOMPARE(view.rows().size(), 2);
        // A child widget counts as visible only once its window is shown, so without the show()
        // above this check would pass for any view.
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
        // The accessible name carries the active mark in words, since a screen reader cannot see
        // the badge or the tint.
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

        // The scripted answer must be in place before the click. Its side effect stands in for
        // what the real command does: it changes the active account in the reader, where the state
        // finds it on its next read.
        h.executor.answer(GCloudCommand::setAccount(robot),
                          {.sideEffect = [&] { h.reader.active().account = robot; }});
        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::setAccount(robot)), 1);
        // The rows are rebuilt from the new list: the badge moved.
        QTRY_VERIFY(view.rows().size() == 2 && hasActiveBadge(view.rows().at(1)));
        // The rows are asked for again after the switch; a pointer taken before it could refer to
        // a row that has since been replaced.
        QVERIFY(!hasActiveBadge(view.rows().at(0)));

        QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        // The count adds up over the test: one run from the first click, one from this click on
        // the row already active. Skipping the active row would leave it at 1.
        QCOMPARE(h.executor.count(GCloudCommand::setAccount(robot)), 2);
    }

    void configurationRowsShowTheirProjectAndTheActiveMark()
    {
        StateHarness h;
        // The first field is the project, which comes back below as the row's secondary text.
        h.reader.configurations[QStringLiteral("default")] = {
            QStringLiteral("prod-123"), person, {}, {}, {}};
        h.reader.configurations[QStringLiteral("scratch")] = {};
        h.reader.activeName = QStringLiteral("default");
        ViewFixtures::loadProjects(h, {});
        // The callback captures the counter by reference, so it is declared before the view that
        // holds the callback.
        int managerOpened = 0;
        SwitchGuard guard(h.state);
        ConfigurationSwitcherView view(h.state, guard, [&] { ++managerOpened; });
        ViewFixtures::show(view);

        const QAbstractItemModel *rows = configurationRows(view);
        QCOMPARE(rows->rowCount(), 2);
        const QModelIndex active = rows->index(0, 0);
        const QModelIndex other = rows->index(1, 0);
        QCOMPARE(active.data().toString(), QStringLiteral("default"));
        QCOMPARE(active.data(ConfigurationListModel::SecondaryTextRole).toString(),
                 QStringLiteral("prod-123"));
        QVERIFY(active.data(ConfigurationListModel::IsActiveRole).toBool());
        QCOMPARE(active.data(Qt::AccessibleTextRole).toString(), QStringLiteral("default, active"));
        // Without a project property only the name.
        QCOMPARE(other.data(ConfigurationListModel::SecondaryTextRole).toString(), QString());
        QVERIFY(!other.data(ConfigurationListModel::IsActiveRole).toBool());
        QCOMPARE(other.data(Qt::AccessibleTextRole).toString(), QStringLiteral("scratch"));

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
        auto *list = child<ConfigurationListView>(view, "configurationList");

        // One answer serves all three activations below; repeating its side effect just sets the
        // same name again.
        h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("scratch")),
                          {.sideEffect = [&] { h.reader.activeName = QStringLiteral("scratch"); }});
        // An item view takes mouse events on its viewport, and the click is aimed at the middle of
        // row 1, "scratch".
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
        QTRY_VERIFY(list->model()->index(1, 0).data(ConfigurationListModel::IsActiveRole).toBool());
        // The active row too; and Enter on the current row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
        // Lets the second run end before Enter starts the third, so that the runs do not overlap.
        QTRY_COMPARE(h.executor.running, 0);
        list->setFocus(Qt::TabFocusReason);
        // Enter acts on the current row, so it is set explicitly instead of relying on what the
        // clicks left behind.
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("scratch"))),
                 3);
    }

    // However many configurations there are, a switch changes the two rows
    // it concerns in place; a configuration made or removed is a new list.
    void aSwitchUpdatesTwoRowsInPlace()
    {
        StateHarness h;
        // The number is padded to two digits, so 7 gives "conf07" and sorting by name equals
        // sorting by number: "conf42" is row 42. Unpadded, "conf10" would sort before "conf2".
        for (int i = 0; i < 50; ++i)
            h.reader.configurations[QStringLiteral("conf%1").arg(i, 2, 10, QChar(u'0'))] = {};
        h.reader.activeName = QStringLiteral("conf00");
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        ConfigurationSwitcherView view(h.state, guard, {});
        ViewFixtures::show(view);
        auto *list = child<ConfigurationListView>(view, "configurationList");
        const QAbstractItemModel *rows = list->model();
        QCOMPARE(rows->rowCount(), 50);
        // A long list scrolls by itself, the popup's sections below stay in reach.
        QCOMPARE(list->height(),
                 ConfigurationListView::visibleRowBound * list->rowRect(0).height());

        // The spies are attached after the first load, so they count only what the switch and the
        // later reload emit.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("conf42")),
                          {.sideEffect = [&] { h.reader.activeName = QStringLiteral("conf42"); }});
        // Called on the guard directly, so row 42 need not be scrolled into view for a click.
        guard.activateConfiguration(QStringLiteral("conf42"));
        QTRY_VERIFY(rows->index(42, 0).data(ConfigurationListModel::IsActiveRole).toBool());
        QVERIFY(!rows->index(0, 0).data(ConfigurationListModel::IsActiveRole).toBool());
        // A reset would make the view drop its selection and current row, even though only the
        // active mark moved.
        QCOMPARE(reset.size(), 0);
        // Only the first row of each signal's range is collected. One signal spanning rows 0 to 42
        // would give {0}, and a repeated signal would give three entries; both fail the
        // comparison.
        QList<int> changedRows;
        for (const QList<QVariant> &arguments : changed)
            changedRows << arguments.at(0).toModelIndex().row();
        // The order in which the old and the new row are announced does not matter.
        std::sort(changedRows.begin(), changedRows.end());
        QCOMPARE(changedRows, (QList<int>{0, 42}));

        h.reader.configurations[QStringLiteral("new")] = {};
        ViewFixtures::reload(h);
        QTRY_COMPARE(rows->rowCount(), 51);
        // The count was 0 after the switch, so this single reset belongs to the added
        // configuration.
        QCOMPARE(reset.size(), 1);
    }

    // A switch started from a row runs to its end when the section is gone.
    void aSwitchOutlivesItsSection()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {person, robot};
        ViewFixtures::loadProjects(h, {});
        SwitchGuard guard(h.state);
        // On the heap, so that it can be deleted while the guard and the state live on.
        auto *view = new AccountSwitcherView(h.state, guard);
        ViewFixtures::show(*view);
        // The delay keeps the command running past the deletion below; an immediate answer might
        // finish while the view still exists.
        h.executor.answer(GCloudCommand::setAccount(robot),
                          {.delay = std::chrono::milliseconds(50),
                           .sideEffect = [&] { h.reader.active().account = robot; }});
        QTest::mouseClick(view->rows().at(1), Qt::LeftButton);
        delete view;
        // No active account was set in this test, so one appearing here comes from the switch.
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
        // Fixed before the view is shown, so the label is laid out at a width too narrow for the
        // whole address.
        view.setFixedWidth(376);
        ViewFixtures::show(view);

        const ElidedLabel *email = view.rows().first()->findChild<ElidedLabel *>();
        // Checked first, because the full address would also pass the test of its beginning and
        // end.
        QVERIFY(email->isElided());
        const QString shown = email->shownText();
        QVERIFY2(shown.startsWith(u"a-very") && shown.endsWith(u"gserviceaccount.com"),
                 qPrintable(shown));
        // QRect::right() is left + width - 1, so a row filling the 376 pixels from 0 ends at 375
        // and passes; one pixel more fails.
        QVERIFY(view.rows().first()->geometry().right() < view.width());
    }
};

// Supplies main() with an application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(tst_SwitcherViews)
#include "tst_SwitcherViews.moc"
