// The project section: groups, captions, the filter and its threshold,
// pinning from the context menu, the star button and Ctrl+P, the rows' text
// aligned, the active badge and switching by click.
#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/ProjectListView.h"
#include "TarnwickUI/ProjectRowDelegate.h"
#include "TarnwickUI/ProjectSwitcherView.h"
#include "TarnwickUI/SearchField.h"
#include "TarnwickUI/SwitchGuard.h"
#include "support/AwaitTask.h"
#include "support/ViewFixtures.h"

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using ViewFixtures::child;
using ViewFixtures::ProjectList;
using ViewFixtures::projectModel;

namespace {

// The ids come from the list's model in the model's order, so a comparison checks the order as
// well as the members. It says nothing about whether the list is on screen: a hidden list can be
// read in the same way.
QStringList idsIn(const ProjectListView *list)
{
    QStringList ids;
    for (const Project &project : projectModel(list)->projects())
        ids.append(project.id);
    return ids;
}

// One reading of the whole section. groupsOf() fills it by position, so the order of the members
// here must match the order of the values there.
struct Groups {
    QStringList pinned, recent, others;
    bool recentCaption = false;
    bool allCaption = false;
};

// Reads the view afresh on each call, so a test calls it again after every action it checks. The
// view must have been shown first: isVisible() is false for a child of a window that is not shown,
// and both captions would then read as absent.
Groups groupsOf(const ProjectSwitcherView &view)
{
    return {idsIn(child<ProjectListView>(view, "pinnedList")),
            idsIn(child<ProjectListView>(view, "recentList")),
            idsIn(child<ProjectListView>(view, "otherList")),
            child<QLabel>(view, "recentCaption")->isVisible(),
            child<QLabel>(view, "allProjectsCaption")->isVisible()};
}

// Five is one short of the count at which the filter field appears, and adding a single project
// crosses that line. The order matters too: tests reach a project by its row, such as row 3 for
// delta-4, so an entry put in the middle would make them click another project.
const ProjectList fiveProjects = {{"alpha-1", "Alpha"},
                                  {"bravo-2", "Bravo Team"},
                                  {"charlie-3", "Charlie"},
                                  {"delta-4", "Delta"},
                                  {"echo-5", "Echo"}};

} // namespace

// Each test builds its own harness, guard and view, so pins and recent projects do not carry over
// from one test to the next. A slot ending in _data supplies the rows for the slot of the same
// name without that ending, which then runs once per row.
class tst_ProjectSwitcherView : public QObject {
    Q_OBJECT

private slots:
    void groupsAndCaptions_data()
    {
        // The first two columns are what the test sets up, the other five what it expects to see.
        // The recents column is written most recent first, the same way round as the group on
        // screen.
        QTest::addColumn<QStringList>("pinned");
        QTest::addColumn<QStringList>("recents");
        QTest::addColumn<QStringList>("expectedPinned");
        QTest::addColumn<QStringList>("expectedRecent");
        QTest::addColumn<QStringList>("expectedOthers");
        QTest::addColumn<bool>("recentCaption");
        QTest::addColumn<bool>("allCaption");

        const QStringList all = {"alpha-1", "bravo-2", "charlie-3", "delta-4", "echo-5"};
        // The last group holds all five projects here but goes without its caption, as there is no
        // other group above to tell it from.
        QTest::newRow("nothing pinned or recent: no caption")
            << QStringList{} << QStringList{} << QStringList{} << QStringList{} << all << false
            << false;
        QTest::newRow("one pinned, none recent: the rest under All Projects")
            << QStringList{"delta-4"} << QStringList{} << QStringList{"delta-4"} << QStringList{}
            << QStringList{"alpha-1", "bravo-2", "charlie-3", "echo-5"} << false << true;
        // gone-9 is a recorded id that is not among the loaded projects, so it gets no row and
        // leaves no gap: echo-5, gone-9, bravo-2 becomes echo-5, bravo-2. The remaining three keep
        // the order of the project list.
        QTest::newRow("recent most recent first, whatever the list order")
            << QStringList{} << QStringList{"echo-5", "gone-9", "bravo-2"} << QStringList{}
            << QStringList{"echo-5", "bravo-2"} << QStringList{"alpha-1", "charlie-3", "delta-4"}
            << true << true;
        // bravo-2 is the most recent project as well as a pinned one. Pinning wins, so the recent
        // group starts with the next one, alpha-1.
        QTest::newRow("pinned and recent appears once, pinned")
            << QStringList{"bravo-2"} << QStringList{"bravo-2", "alpha-1"} << QStringList{"bravo-2"}
            << QStringList{"alpha-1"} << QStringList{"charlie-3", "delta-4", "echo-5"} << true
            << true;
        // With all five under the recent caption the last group is empty, and a caption over
        // nothing must not stay behind.
        QTest::newRow("every project recent: no All Projects caption")
            << QStringList{} << QStringList{"echo-5", "delta-4", "charlie-3", "bravo-2", "alpha-1"}
            << QStringList{} << QStringList{"echo-5", "delta-4", "charlie-3", "bravo-2", "alpha-1"}
            << QStringList{} << true << false;
    }

    void groupsAndCaptions()
    {
        QFETCH(QStringList, pinned);
        QFETCH(QStringList, recents);
        // The guard is built from the harness's state, and the view from both. Locals are
        // destroyed in reverse order, so declaring them in this order makes the view go first and
        // the harness last.
        StateHarness h;
        for (const QString &id : pinned)
            h.favorites.pin(id);
        // Walked backwards because the latest usage recorded comes first in the group. For
        // bravo-2, alpha-1 the loop records alpha-1 and then bravo-2, which leaves bravo-2 on top.
        for (auto it = recents.crbegin(); it != recents.crend(); ++it)
            h.recents.recordUsage(*it);
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        const Groups groups = groupsOf(view);
        // QTEST compares with the named column of the current data row, so these names must match
        // those added in groupsAndCaptions_data().
        QTEST(groups.pinned, "expectedPinned");
        QTEST(groups.recent, "expectedRecent");
        QTEST(groups.others, "expectedOthers");
        QTEST(groups.recentCaption, "recentCaption");
        QTEST(groups.allCaption, "allCaption");
        // The wording is checked in every row of the table, also where the caption is hidden, so
        // the labels must exist with their text whether or not they are shown.
        QCOMPARE(child<QLabel>(view, "recentCaption")->text(), QStringLiteral("Recently Used"));
        QCOMPARE(child<QLabel>(view, "allProjectsCaption")->text(), QStringLiteral("All Projects"));
        // Only the pinned group draws the star.
        QVERIFY(projectModel(child<ProjectListView>(view, "pinnedList"))->isStarred());
        QVERIFY(!projectModel(child<ProjectListView>(view, "recentList"))->isStarred());
        QVERIFY(!projectModel(child<ProjectListView>(view, "otherList"))->isStarred());
    }

    void theFilterFieldAppearsFromSixProjects()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        auto *searchField = child<SearchField>(view, "searchField");
        QVERIFY(!searchField->isVisible());

        // Loaded into the same state while the view is open: the field has to react to a change in
        // the list, not just to the list found when the view was built.
        ViewFixtures::loadProjects(h, fiveProjects + ProjectList{{"foxtrot-6", "Foxtrot"}});
        QVERIFY(searchField->isVisible());
        QCOMPARE(child<QLineEdit>(searchField, "searchEdit")->placeholderText(),
                 QStringLiteral("Filter projects..."));

        // The count is taken before filtering: a filter that matches nothing keeps the field.
        QTest::keyClicks(child<QLineEdit>(searchField, "searchEdit"), QStringLiteral("zzz"));
        QVERIFY(searchField->isVisible());
        // With no match in any group the lists themselves are hidden, not just left without rows.
        QVERIFY(!child<ProjectListView>(view, "pinnedList")->isVisible() &&
                !child<ProjectListView>(view, "recentList")->isVisible() &&
                !child<ProjectListView>(view, "otherList")->isVisible());
        // This text is for an account without projects. Six are loaded here and merely filtered
        // out, so showing it would mislead.
        QVERIFY(!child<QLabel>(view, "emptyText")->isVisible());

        // Down to five projects the field goes, and with it its filter: a
        // filter nobody can see or clear must not hide projects.
        ViewFixtures::loadProjects(h, fiveProjects);
        QVERIFY(!searchField->isVisible());
        QCOMPARE(searchField->text(), QString());
        // An empty field alone would not prove that the filter is gone. All five rows being back
        // does, since "zzz" matches none of them.
        QCOMPARE(idsIn(child<ProjectListView>(view, "otherList")).size(), 5);
    }

    void filterMatchesIdOrNameWhateverTheCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capitals match a lower-case id") << "CHAR" << QStringList{"charlie-3"};
        // Only the name can match here: "Bravo Team" contains the word, while the id bravo-2 does
        // not.
        QTest::newRow("capitals match a mixed-case name") << "TEAM" << QStringList{"bravo-2"};
        // Of the six projects only echo-5, named Echo, has no "a" in either its id or its name, so
        // it alone drops out.
        QTest::newRow("id or name")
            << "a" << QStringList{"alpha-1", "bravo-2", "charlie-3", "delta-4", "prod-api"};
        // The space can only match inside the name "Bravo Team", as the id has a hyphen after
        // bravo.
        QTest::newRow("a trailing space is kept") << "bravo " << QStringList{"bravo-2"};
        // The counterpart to the row above: the name "Alpha" ends where the space would have to
        // be. Were the text trimmed before matching, alpha-1 would turn up here.
        QTest::newRow("a trailing space matching nothing") << "alpha " << QStringList{};
    }

    void filterMatchesIdOrNameWhateverTheCase()
    {
        QFETCH(QString, typed);
        StateHarness h;
        // The sixth project makes the filter field appear, so there is a visible edit to type
        // into.
        ViewFixtures::loadProjects(h, fiveProjects + ProjectList{{"prod-api", "Production API"}});
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        QTest::keyClicks(child<QLineEdit>(child<SearchField>(view, "searchField"), "searchEdit"),
                         typed);
        // Nothing is pinned or recent in this test, so each match can only land in the last group
        // and that is the one list to read.
        QTEST(idsIn(child<ProjectListView>(view, "otherList")), "expected");
    }

    void pinAndUnpinMoveTheRow()
    {
        StateHarness h;
        // Puts charlie-3 in the recent group from the start, so that unpinning has somewhere other
        // than the last group to return it to.
        h.recents.recordUsage(QStringLiteral("charlie-3"));
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        // The caller owns the menu that contextMenuFor() returns, hence the unique_ptr. The pin
        // action is expected first, and the steps below rely on that position.
        std::unique_ptr<QMenu> menu(view.contextMenuFor(QStringLiteral("charlie-3")));
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Pin"));
        // The menu shows the key that pins from the row.
        QCOMPARE(menu->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
        QVERIFY(menu->actions().first()->isShortcutVisibleInContextMenu());
        menu->actions().first()->trigger();
        QCOMPARE(groupsOf(view).pinned, QStringList{"charlie-3"});
        // Pinning takes the project out of the recent group but must not forget its usage, or it
        // could not come back to this group after the unpinning below.
        QCOMPARE(groupsOf(view).recent, QStringList{});
        QVERIFY(h.favorites.isPinned(QStringLiteral("charlie-3")));

        // A new menu is asked for because the label depends on whether the project is pinned at
        // that time.
        menu.reset(view.contextMenuFor(QStringLiteral("charlie-3")));
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("Unpin"));
        menu->actions().first()->trigger();
        // Back among the recent projects, where it came from.
        QCOMPARE(groupsOf(view).pinned, QStringList{});
        QCOMPARE(groupsOf(view).recent, QStringList{"charlie-3"});
        QVERIFY(!h.favorites.isPinned(QStringLiteral("charlie-3")));
    }

    // Without the context menu: the star at a row's end pins it, and only
    // pins (no switch); Ctrl+P on the current row pins and unpins, and the
    // keyboard follows the row into its new group. Screen readers are told of the key.
    void theStarButtonAndCtrlPPinWithoutTheMenu()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        auto *others = child<ProjectListView>(view, "otherList");
        auto *pinned = child<ProjectListView>(view, "pinnedList");

        // Row 3 of the unpinned list is delta-4. visualRect() gives viewport coordinates, which is
        // why the click goes to the viewport and not to the list itself.
        const QRect delta = others->visualRect(others->model()->index(3, 0));
        QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                          ProjectRowDelegate::pinButtonRect(delta).center());
        QCOMPARE(groupsOf(view).pinned, QStringList{"delta-4"});
        // The star lies inside a row that switches project when clicked elsewhere. No command in
        // flight and none counted shows that this click went to the pin alone.
        QCOMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::setProject(QStringLiteral("delta-4"))), 0);
        // The same place on the pinned row unpins it.
        QTest::mouseClick(
            pinned->viewport(), Qt::LeftButton, {},
            ProjectRowDelegate::pinButtonRect(pinned->visualRect(pinned->model()->index(0, 0)))
                .center());
        QCOMPARE(groupsOf(view).pinned, QStringList{});

        // A widget has keyboard focus only while its window is active, so the hasFocus() checks
        // below would fail without this wait.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        others->setFocus();
        // Row 2 is charlie-3, as all five projects are back in this group after the star unpinned
        // delta-4.
        others->setCurrentIndex(others->model()->index(2, 0));
        QTest::keyClick(others, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(groupsOf(view).pinned, QStringList{"charlie-3"});
        QVERIFY(pinned->hasFocus());
        // Focus on the right list is not enough: the current row must be the moved project too, or
        // the next Ctrl+P would act on another one.
        QCOMPARE(projectModel(pinned)->projectIdAt(pinned->currentIndex().row()), u"charlie-3");
        QTest::keyClick(pinned, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(groupsOf(view).pinned, QStringList{});
        QVERIFY(others->hasFocus());
        QCOMPARE(projectModel(others)->projectIdAt(others->currentIndex().row()), u"charlie-3");
        // Asks the stored favorites as well as the view, so both ways of unpinning are shown to
        // have reached them.
        QVERIFY(h.favorites.allPinned().isEmpty());

        // Goes through the accessible interface, which is what a screen reader is given. The child
        // count is checked first because child(0) is dereferenced right after.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(others);
        QVERIFY(list && list->childCount() > 0);
        QVERIFY2(list->child(0)->text(QAccessible::Description).contains(u"Ctrl+P"),
                 qPrintable(list->child(0)->text(QAccessible::Description)));
    }

    // A pinned row's text starts where an unpinned row's does: the star is at
    // the row's end, not before the name.
    void pinnedAndUnpinnedRowsAlignTheirText()
    {
        StateHarness h;
        h.favorites.pin(QStringLiteral("alpha-1"));
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        // The first column of the first row's text: dark grey, not the yellow star.
        const auto textStart = [](ProjectListView *list) {
            // Grabs just the first row's rectangle, so x counts from the row's left edge and the
            // results for the two lists can be compared.
            const QImage image = list->viewport()
                                     ->grab(list->visualRect(list->model()->index(0, 0)))
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            // Columns are the outer loop, so the first hit is the leftmost text pixel at whatever
            // height it lies.
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The spread between the strongest and weakest channel tells grey from colour.
                    // A pixel of 60, 60, 60 has value 60 and spread 0 and counts as text; one of
                    // 240, 190, 40 has value 240 and spread 200 and does not.
                    const int spread = std::max({pixel.red(), pixel.green(), pixel.blue()}) -
                                       std::min({pixel.red(), pixel.green(), pixel.blue()});
                    if (pixel.value() < 110 && spread < 40)
                        return x;
                }
            }
            return -1;
        };
        const int pinnedStart = textStart(child<ProjectListView>(view, "pinnedList"));
        const int otherStart = textStart(child<ProjectListView>(view, "otherList"));
        // textStart() gives -1 when it finds no dark pixel. Without this check two rows with no
        // text found would differ by 0 and pass as aligned.
        QVERIFY(otherStart > 0);
        // The two rows start with different letters, Alpha and Bravo, whose strokes need not begin
        // at exactly the same pixel, so a difference of two is allowed.
        QVERIFY2(std::abs(pinnedStart - otherStart) <= 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(pinnedStart).arg(otherStart)));
    }

    void onlyTheActiveRowIsMarkedAndAClickSwitches()
    {
        StateHarness h;
        // Set before the projects are loaded, so that the view starts with bravo-2 as the active
        // project.
        h.reader.active().project = QStringLiteral("bravo-2");
        ViewFixtures::loadProjects(h, fiveProjects);
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);

        // Looks at the unpinned, not recent group alone. An active project in another group does
        // not show up here, which the check after the switch relies on.
        const auto activeRows = [&] {
            QStringList active;
            const ProjectListModel *model = projectModel(child<ProjectListView>(view, "otherList"));
            for (int row = 0; row < model->rowCount(); ++row) {
                if (model->index(row).data(ProjectListModel::IsActiveRole).toBool())
                    active.append(model->projectIdAt(row));
            }
            return active;
        };
        QCOMPARE(activeRows(), QStringList{"bravo-2"});

        // gcloud writes the new project; the row it names becomes the active one.
        h.executor.answer(GCloudCommand::setProject(QStringLiteral("delta-4")), {.sideEffect = [&] {
                              // Runs as part of answering the command. Without it the reader would
                              // go on naming bravo-2 after the switch, and no row for delta-4
                              // could become active.
                              h.reader.active().project = QStringLiteral("delta-4");
                          }});
        auto *otherList = child<ProjectListView>(view, "otherList");
        QTest::mouseClick(otherList->viewport(), Qt::LeftButton, {},
                          otherList->visualRect(otherList->model()->index(3, 0)).center());
        // The click returns before the switch has finished, so this keeps the event loop turning
        // until no command is in flight. The checks after it need the finished state.
        QTRY_COMPARE(h.executor.running, 0);
        // Empty for two reasons: bravo-2 has lost its mark, and delta-4, which now has it, has
        // left this group.
        QCOMPARE(activeRows(), QStringList{});
        QCOMPARE(h.executor.count(GCloudCommand::setProject(QStringLiteral("delta-4"))), 1);
        // A switch records the project, which moves it to "Recently Used".
        QCOMPARE(idsIn(child<ProjectListView>(view, "recentList")), QStringList{"delta-4"});
        QVERIFY(projectModel(child<ProjectListView>(view, "recentList"))
                    ->index(0)
                    .data(ProjectListModel::IsActiveRole)
                    .toBool());
    }

    void noProjectsTextOnlyWhenTheListIsEmptyAndNothingLoads()
    {
        StateHarness h;
        // The command succeeds with an empty list, but only after 200 ms. The delay keeps the load
        // in flight long enough to look at the view in the middle of it.
        h.executor.answer(GCloudCommand::listProjects(),
                          {.outcome = GCloudResult{0, projectListJson({}), {}},
                           .delay = std::chrono::milliseconds(200)});
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        // The reload is started but not yet awaited, and the state must already count as loading
        // when the call returns. The task is kept in a variable so that it can be finished further
        // down.
        auto reload = h.state.reload();
        QVERIFY(h.state.isLoading());
        auto *emptyText = child<QLabel>(view, "emptyText");
        // The list is empty at this point too, so it is the loading alone that keeps the text
        // away.
        QVERIFY(!emptyText->isVisible());
        awaitTask(std::move(reload));
        QVERIFY(emptyText->isVisible());
        QCOMPARE(emptyText->text(), QStringLiteral("No projects found"));
    }

    // The name leads and the id goes beneath it; a project whose name is its
    // id, or that has none, shows the id alone.
    void rowsShowTheNameWithTheIdBeneath()
    {
        StateHarness h;
        h.reader.active().project = QStringLiteral("bravo-2");
        // One project for each case: a name of its own, the same while active, a name equal to the
        // id, and no name at all.
        ViewFixtures::loadProjects(h, {{"alpha-1", "Alpha"},
                                       {"bravo-2", "Bravo Team"},
                                       {"charlie-3", "charlie-3"},
                                       {"delta-4", ""}});
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        const QAbstractItemModel *model = child<ProjectListView>(view, "otherList")->model();
        // toString() turns a missing value into an empty string, so a row without a second line
        // may return either from the model.
        const auto row = [&](int number, int role) {
            return model->index(number, 0).data(role).toString();
        };
        QCOMPARE(row(0, Qt::DisplayRole), QStringLiteral("Alpha"));
        QCOMPARE(row(0, ProjectListModel::SecondaryTextRole), QStringLiteral("alpha-1"));
        QCOMPARE(row(1, Qt::AccessibleTextRole), QStringLiteral("Bravo Team, bravo-2, active"));
        QCOMPARE(row(2, Qt::DisplayRole), QStringLiteral("charlie-3"));
        QCOMPARE(row(2, ProjectListModel::SecondaryTextRole), QString());
        QCOMPARE(row(3, Qt::DisplayRole), QStringLiteral("delta-4"));
        // The parts that are missing leave no comma behind: a project with neither a name nor the
        // active mark is read out as its id alone.
        QCOMPARE(row(3, Qt::AccessibleTextRole), QStringLiteral("delta-4"));
    }

    // Ten thousand projects cost one model, not ten thousand widgets.
    void aLongListIsAModelNotRows()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, ViewFixtures::numberedProjects(10000));
        SwitchGuard guard(h.state);
        ProjectSwitcherView view(h.state, guard);
        ViewFixtures::show(view);
        QCOMPARE(projectModel(child<ProjectListView>(view, "otherList"))->rowCount(), 10000);
        // The search covers all descendants, so the limit holds for the whole section with its
        // lists, captions and filter field. A single widget per row would already make it more
        // than 10000.
        QVERIFY(view.findChildren<QWidget *>().size() < 60);
    }
};

// These tests show widgets and so need a full QApplication. The moc file is included below because
// the class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(tst_ProjectSwitcherView)
#include "tst_ProjectSwitcherView.moc"
