// The manager window's Configurations tab, driven through a real state object
// on a scripted gcloud and an in-memory configuration directory.
#include "support/AwaitTask.h"
#include "support/StateHarness.h"
#include "support/ViewFixtures.h"

#include "TarnwickUI/ConfigurationEditorList.h"
#include "TarnwickUI/ConfigurationEditorView.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ConfigurationRowDelegate.h"
#include "TarnwickUI/Spinner.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using ViewFixtures::child;
using namespace std::chrono_literals;

namespace {

// Names come back in row order, so a comparison checks the sorting too: fillConfigurations() adds
// default, work, bare and the list shows bare, default, work.
QStringList rowNames(const ConfigurationEditorView &view)
{
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        names.append(view.model()->nameAt(row));
    return names;
}

// What a row draws: its name, then its property lines.
QStringList texts(const ConfigurationEditorView &view, const QString &name)
{
    // The row is looked up by name on each call, so the result stays right after a reload has
    // moved rows.
    const QModelIndex index = view.model()->index(view.row(name));
    return QStringList{index.data().toString()} + ConfigurationRowDelegate::propertyLines(index);
}

// What assistive technology reads for a row.
QString accessibleName(const ConfigurationEditorView &view, const QString &name)
{
    // Either lookup can give null. The empty string returned then makes the caller's comparison
    // fail instead of crashing the test. The row number doubles as the index of the list's
    // accessible child.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view.list());
    QAccessibleInterface *row = list ? list->child(view.row(name)) : nullptr;
    return row ? row->text(QAccessible::Name) : QString();
}

// True only when both rectangles exist. A false result therefore says that at least one button is
// missing, not that both are.
bool hasButtons(const ConfigurationEditorView &view, const QString &name)
{
    const int row = view.row(name);
    return !view.list()->activateRect(row).isEmpty() && !view.list()->deleteRect(row).isEmpty();
}

enum class Button { activate, remove };

// The buttons are areas painted inside the list, not widgets, so the click goes to the viewport at
// the centre of the area. QVERIFY returns from this helper only: after a failure here the calling
// test goes on with its next line.
void click(const ConfigurationEditorView &view, const QString &name, Button which)
{
    const int row = view.row(name);
    QVERIFY(row >= 0);
    // Scrolling comes before the rectangle is read, because the rectangle is in viewport
    // coordinates and changes with the scroll position. Without it, row 250 of 300 would lie
    // outside the viewport and the click would miss.
    view.list()->scrollTo(view.model()->index(row));
    const QRect rect =
        which == Button::activate ? view.list()->activateRect(row) : view.list()->deleteRect(row);
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, rect.center());
}

// Three configurations: the active one with a project, account, region and
// zone, one with a project only, one with a zone and an impersonated account.
void fillConfigurations(StateHarness &h)
{
    // Call this before reload(), which is what carries the reader's contents into the state
    // object. The values are positional: project, account, region, zone, impersonated account,
    // with std::nullopt for one that is not set.
    h.reader.activeName = QStringLiteral("default");
    h.reader.configurations[QStringLiteral("default")] = {
        QStringLiteral("p1"), QStringLiteral("me@example.com"), QStringLiteral("europe-west1"),
        QStringLiteral("europe-west1-b"), std::nullopt};
    h.reader.configurations[QStringLiteral("work")] = {QStringLiteral("w1"), std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt};
    h.reader.configurations[QStringLiteral("bare")] = {
        std::nullopt, std::nullopt, std::nullopt, QStringLiteral("zone-only"),
        QStringLiteral("robot@p1.iam.gserviceaccount.com")};
    // A project listing succeeds with an empty JSON array, so projects play no part in these
    // tests.
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(QStringLiteral("[]")));
}

} // namespace

// Each test builds its own harness and view, so nothing carries over between tests and each can
// run alone. The harness is declared before the view that works on its state, and so is destroyed
// after it.
class tst_ConfigurationEditorView : public QObject {
    Q_OBJECT
private slots:
    void rowsShowPropertiesAndOnlyInactiveOnesHaveButtons();
    void activateAndDeleteRunGcloudAndTheListFollows();
    void aSwitchChangesTwoRowsInPlace();
    void theKeyboardActivatesAndDeletes();
    void theRowMenuShowsAHostileNameInert();
    void emptyListKeepsTheFooter();
    void createSheetEnablesOnAnyTextAndClosesAfterCreation();
    void cancelClearsTheNameButDismissalKeepsIt();
    void failedCreationStillClosesTheSheet();
    void creationOutlivingTheViewTouchesNothing();
};

void tst_ConfigurationEditorView::rowsShowPropertiesAndOnlyInactiveOnesHaveButtons()
{
    StateHarness h;
    fillConfigurations(h);
    // The reload ends before the view exists, so the rows below come from what the constructor
    // finds in the state, not from a later change signal.
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();

    QCOMPARE(rowNames(view), (QStringList{"bare", "default", "work"}));

    QCOMPARE(texts(view, "default"),
             (QStringList{"default", "Project: p1", "Account: me@example.com",
                          "Region: europe-west1", "Zone: europe-west1-b"}));
    QVERIFY(view.model()
                ->index(view.row("default"))
                .data(ConfigurationListModel::IsActiveRole)
                .toBool());
    QVERIFY(!hasButtons(view, "default"));
    // The active mark is part of the accessible name, since a screen reader cannot see how the row
    // is painted.
    QCOMPARE(accessibleName(view, "default"), QStringLiteral("default, active"));

    QCOMPARE(texts(view, "work"), (QStringList{"work", "Project: w1"}));
    QVERIFY(hasButtons(view, "work"));
    QCOMPARE(accessibleName(view, "work"), QStringLiteral("work"));

    // A property that is not set takes no line at all: with project, account and region missing,
    // the zone follows the name directly.
    QCOMPARE(texts(view, "bare"), (QStringList{"bare", "Zone: zone-only",
                                               "Impersonates: robot@p1.iam.gserviceaccount.com"}));
    QVERIFY(hasButtons(view, "bare"));

    // Each row is as tall as its lines: five, one and two property lines.
    const auto height = [&](const QString &name) {
        return view.list()->rowRect(view.row(name)).height();
    };
    QVERIFY(height("default") > height("bare"));
    QVERIFY(height("bare") > height("work"));
}

void tst_ConfigurationEditorView::activateAndDeleteRunGcloudAndTheListFollows()
{
    StateHarness h;
    fillConfigurations(h);
    // The side effect plays gcloud's part by editing the in-memory directory. The view is not told
    // of it: the row can change only once the state has read the directory again. The delay keeps
    // the command running past the click, so its start and its result can be checked apart.
    h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("work")),
                      {.delay = 10ms, .sideEffect = [&h] { h.reader.activeName = "work"; }});
    h.executor.answer(
        GCloudCommand::deleteConfiguration(QStringLiteral("bare")),
        {.delay = 10ms, .sideEffect = [&h] { h.reader.configurations.remove("bare"); }});
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();
    // Rectangles are measured next, so the window has to be on screen and laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // A press that leaves the button before its release does nothing.
    const QRect activateWork = view.list()->activateRect(view.row("work"));
    QTest::mousePress(view.list()->viewport(), Qt::LeftButton, {}, activateWork.center());
    // The release falls two pixels inside the corner of the same row. It leaves the button but not
    // the row, so the test shows that the button's own area decides, not the row under the mouse.
    QTest::mouseRelease(view.list()->viewport(), Qt::LeftButton, {},
                        view.list()->rowRect(view.row("work")).topLeft() + QPoint(2, 2));
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("work"))), 0);

    click(view, "work", Button::activate);
    // Compared without waiting: the click itself has to start the command. The new active row is
    // waited for, as it needs the command's end and the re-read.
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("work"))), 1);
    QTRY_COMPARE(accessibleName(view, "work"), QStringLiteral("work, active"));
    // Once the new name is seen, both rows are checked at once, so the old and the new active row
    // have to change together.
    QVERIFY(!hasButtons(view, "work"));
    QVERIFY(hasButtons(view, "default"));

    // Deleting asks first: Cancel (the default) deletes nothing, Delete does.
    const auto askToDelete = [&] {
        // The question is already visible when click() returns, so it must be opened without a
        // nested event loop. With exec() the test would hang here until somebody answered.
        click(view, "bare", Button::remove);
        auto *question = view.findChild<QMessageBox *>("deleteConfirmation");
        QVERIFY(question && question->isVisible());
        QVERIFY(question->text().contains(u"bare"));
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::Cancel));
    };
    askToDelete();
    view.findChild<QMessageBox *>("deleteConfirmation")->button(QMessageBox::Cancel)->click();
    // The box leaves the view's children only after the event loop has run. Waiting matters for
    // the next askToDelete(), which searches by object name and could otherwise find the old,
    // closed box.
    QTRY_VERIFY(!view.findChild<QMessageBox *>("deleteConfirmation"));
    QCOMPARE(h.executor.count(GCloudCommand::deleteConfiguration(QStringLiteral("bare"))), 0);
    askToDelete();
    view.findChild<QPushButton *>("confirmDeleteButton")->click();
    // The earlier Cancel left this count at 0, so the 1 belongs to the confirmed deletion alone.
    // The row stays until the command has ended and the list has been read again.
    QCOMPARE(h.executor.count(GCloudCommand::deleteConfiguration(QStringLiteral("bare"))), 1);
    QTRY_COMPARE(rowNames(view), (QStringList{"default", "work"}));
}

void tst_ConfigurationEditorView::aSwitchChangesTwoRowsInPlace()
{
    // Rows are painted, not built: the tab holds as many widgets at 300
    // configurations as at one, and a switch touches the two rows it changes.
    StateHarness one;
    // One configuration without any property gives the smallest filled list, the yardstick for the
    // widget count below.
    one.reader.configurations[QStringLiteral("only")] = {};
    one.reader.activeName = QStringLiteral("only");
    awaitTask(one.state.reload());
    ConfigurationEditorView small(one.state);
    const qsizetype widgets = small.findChildren<QWidget *>().size();

    StateHarness h;
    // The number is padded to three digits, giving conf000 to conf299. Sorting by name then equals
    // sorting by number, so conf250 is at row 250, which the row numbers expected below rely on.
    for (int i = 0; i < 300; ++i)
        h.reader.configurations[QStringLiteral("conf%1").arg(i, 3, 10, QChar(u'0'))] = {
            QStringLiteral("p%1").arg(i), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    h.reader.activeName = QStringLiteral("conf000");
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(QStringLiteral("[]")));
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();
    QCOMPARE(view.model()->rowCount(), 300);
    QCOMPARE(view.findChildren<QWidget *>().size(), widgets);

    // The spies start after the first load, so they record only what the switch causes.
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
    h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("conf250")),
                      {.sideEffect = [&] { h.reader.activeName = QStringLiteral("conf250"); }});
    click(view, "conf250", Button::activate);
    QTRY_COMPARE(accessibleName(view, "conf250"), QStringLiteral("conf250, active"));
    QCOMPARE(accessibleName(view, "conf000"), QStringLiteral("conf000"));
    // A reset would also give the right texts, but it makes views drop their current row and
    // selection, so it is ruled out separately.
    QCOMPARE(reset.size(), 0);
    QList<int> changedRows;
    // Argument 0 is the first index of the changed range. One signal covering rows 0 to 250 would
    // yield {0} and fail, and so would a repeated signal for a row, as in {0, 0, 250}. Sorting
    // leaves the order of the two signals open.
    for (const QList<QVariant> &arguments : changed)
        changedRows << arguments.at(0).toModelIndex().row();
    std::sort(changedRows.begin(), changedRows.end());
    QCOMPARE(changedRows, (QList<int>{0, 250}));
    QVERIFY(hasButtons(view, "conf000"));
    QVERIFY(!hasButtons(view, "conf250"));
}

void tst_ConfigurationEditorView::theKeyboardActivatesAndDeletes()
{
    StateHarness h;
    fillConfigurations(h);
    h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("work")),
                      {.sideEffect = [&h] { h.reader.activeName = "work"; }});
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ConfigurationEditorList *list = view.list();
    // Keys act on the current row, so the starting point is pinned down first. From row 0, "bare",
    // one step down is "default" and two are "work".
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentIndex().row(), 0);

    // The active configuration has nothing to do: neither key asks gcloud.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(view.model()->nameAt(list->currentIndex().row()), QStringLiteral("default"));
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    // Only the Delete key is checked here. That Return started nothing on the active row is
    // checked by the last line of the test, when a late start would have been counted too.
    QVERIFY(!view.findChild<QMessageBox *>("deleteConfirmation"));

    // Delete asks, as the button does.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Delete);
    auto *question = view.findChild<QMessageBox *>("deleteConfirmation");
    QVERIFY(question && question->text().contains(u"bare"));
    question->button(QMessageBox::Cancel)->click();
    QTRY_VERIFY(!view.findChild<QMessageBox *>("deleteConfirmation"));

    // The menu key names both actions for the current row.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // The event's position is the viewport's top left corner, over the first row, "bare". The menu
    // is still expected to name "work", so for the menu key the row must come from the current
    // index and not from the position.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(),
                              list->viewport()->mapToGlobal(QPoint()));
    // sendEvent() returns with the menu still open, so it has to be shown without blocking; exec()
    // would stop the test here.
    QApplication::sendEvent(list->viewport(), &menuKey);
    auto *menu = list->findChild<QMenu *>("configurationMenu");
    QVERIFY(menu);
    QStringList actions;
    for (QAction *action : menu->actions())
        actions << action->text();
    QCOMPARE(actions, (QStringList{"Activate configuration work", "Delete configuration work"}));
    // The menu is closed first so that the Return below is tried on the list with no popup open.
    menu->close();

    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("work"))), 1);
    QTRY_COMPARE(accessibleName(view, "work"), QStringLiteral("work, active"));
    QCOMPARE(h.executor.count(GCloudCommand::activateConfiguration(QStringLiteral("default"))), 0);
}

// A name placed in the directory by hand: the menu neither takes its '&' for
// a shortcut letter nor lets its controls reorder the text.
void tst_ConfigurationEditorView::theRowMenuShowsAHostileNameInert()
{
    StateHarness h;
    fillConfigurations(h);
    // The name holds an ampersand, the right-to-left override U+202E and a line break. The escape
    // takes exactly four hex digits, so the "cd" after it is plain text.
    const QString hostile = QStringLiteral("a&b\u202Ecd\nx");
    h.reader.configurations[hostile] = {std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt};
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ConfigurationEditorList *list = view.list();
    list->setFocus(Qt::TabFocusReason);
    // Stepping down until the name is current avoids assuming where such a name sorts. The loop
    // ends only at that row, so it depends on the reload having listed the name.
    while (view.model()->nameAt(list->currentIndex().row()) != hostile)
        QTest::keyClick(list, Qt::Key_Down);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(),
                              list->viewport()->mapToGlobal(QPoint()));
    QApplication::sendEvent(list->viewport(), &menuKey);
    auto *menu = list->findChild<QMenu *>("configurationMenu");
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(),
             QStringLiteral("Activate configuration a&&b\\u202ecd\\nx"));
    menu->close();
}

void tst_ConfigurationEditorView::emptyListKeepsTheFooter()
{
    // Before the first read the state object knows no configuration.
    StateHarness h;
    ConfigurationEditorView view(h.state);
    view.show();
    QCOMPARE(view.model()->rowCount(), 0);
    // isVisible() is true only if the window around the button is shown as well, hence the show()
    // above.
    QVERIFY(child<QPushButton>(view, "createConfigurationButton")->isVisible());
    QCOMPARE(child<QPushButton>(view, "createConfigurationButton")->text(),
             QStringLiteral("Create Configuration"));
}

void tst_ConfigurationEditorView::createSheetEnablesOnAnyTextAndClosesAfterCreation()
{
    StateHarness h;
    fillConfigurations(h);
    // The inner and the trailing space are deliberate. The answer is scripted for this exact name,
    // so the count of 1 further down shows that neither was trimmed on the way to gcloud.
    const QString name = QStringLiteral("new cfg ");
    // The delay leaves time to look at the sheet while the command runs.
    h.executor.answer(GCloudCommand::createConfiguration(name),
                      {.delay = 100ms, .sideEffect = [&h, name] {
                           // As with the real command, the new configuration is also activated, so
                           // the last check expects ", active".
                           h.reader.configurations[name] = {};
                           h.reader.activeName = name;
                       }});
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto *createSheet = child<QDialog>(view, "createSheet");
    QVERIFY(!createSheet->isVisible());
    QTest::mouseClick(child<QPushButton>(view, "createConfigurationButton"), Qt::LeftButton);
    QVERIFY(createSheet->isVisible());
    QCOMPARE(createSheet->windowModality(), Qt::WindowModal);
    auto *nameField = child<QLineEdit>(view, "nameField");
    QCOMPARE(nameField->placeholderText(), QStringLiteral("Configuration name"));
    // Focus arrives through the event loop once the sheet's window is active, so this is waited
    // for.
    QTRY_VERIFY(nameField->hasFocus());
    auto *sheetCreateButton = child<QPushButton>(view, "sheetCreateButton");
    QVERIFY(!sheetCreateButton->isEnabled());

    // No trimming: one space is a name.
    QTest::keyClick(nameField, Qt::Key_Space);
    QVERIFY(sheetCreateButton->isEnabled());
    QTest::keyClick(nameField, Qt::Key_Backspace);
    QVERIFY(!sheetCreateButton->isEnabled());

    QTest::keyClicks(nameField, name);
    QTest::mouseClick(sheetCreateButton, Qt::LeftButton);
    QCOMPARE(h.executor.count(GCloudCommand::createConfiguration(name)), 1);
    // The sheet waits for gcloud and shows that it does.
    QVERIFY(createSheet->isVisible());
    QVERIFY(createSheet->findChild<Spinner *>()->isVisible());
    // While the command runs the button is disabled, so a second click cannot start the same
    // creation again.
    QVERIFY(!sheetCreateButton->isEnabled());

    // The checks after this do not wait. The sheet may therefore close only when the new row is
    // already in the model and marked active, not as soon as gcloud ends.
    QTRY_VERIFY(!createSheet->isVisible());
    QCOMPARE(nameField->text(), QString());
    QVERIFY(view.row(name) >= 0);
    QCOMPARE(accessibleName(view, name), name + ", active");
}

void tst_ConfigurationEditorView::cancelClearsTheNameButDismissalKeepsIt()
{
    StateHarness h;
    ConfigurationEditorView view(h.state);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto *createConfigurationButton = child<QPushButton>(view, "createConfigurationButton");
    QTest::mouseClick(createConfigurationButton, Qt::LeftButton);
    auto *nameField = child<QLineEdit>(view, "nameField");
    QTest::keyClicks(nameField, QStringLiteral("draft"));
    QTest::mouseClick(child<QPushButton>(view, "sheetCancelButton"), Qt::LeftButton);
    auto *createSheet = child<QDialog>(view, "createSheet");
    QVERIFY(!createSheet->isVisible());
    QTest::mouseClick(createConfigurationButton, Qt::LeftButton);
    // The same field object is read after reopening: the sheet is hidden and shown again, not
    // rebuilt, so text stays unless something clears it. The Cancel button has to do so
    // explicitly.
    QCOMPARE(nameField->text(), QString());

    // The window's own dismissal (Escape) leaves the text for the next opening.
    QTest::keyClicks(nameField, QStringLiteral("kept"));
    // Escape goes to the dialog, whose built-in handling rejects it without passing through the
    // Cancel button. Clearing the field on every rejection would break the check that follows.
    QTest::keyClick(createSheet, Qt::Key_Escape);
    QVERIFY(!createSheet->isVisible());
    QTest::mouseClick(createConfigurationButton, Qt::LeftButton);
    QCOMPARE(nameField->text(), QStringLiteral("kept"));
    // No gcloud command is scripted in this test, and neither way of closing may run one.
    QVERIFY(h.executor.executed.isEmpty());
}

void tst_ConfigurationEditorView::failedCreationStillClosesTheSheet()
{
    StateHarness h;
    // A failing exit with gcloud's message on it. The sheet does not stay open for another try;
    // the message has to reach the user through the state's last error.
    h.executor.answer(GCloudCommand::createConfiguration(QStringLiteral("dup")),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: Cannot create configuration "
                                                               "[dup], it already exists.")));
    ConfigurationEditorView view(h.state);
    view.show();
    QTest::mouseClick(child<QPushButton>(view, "createConfigurationButton"), Qt::LeftButton);
    auto *nameField = child<QLineEdit>(view, "nameField");
    QTest::keyClicks(nameField, QStringLiteral("dup"));
    // Return in the field has to submit the name just as the button does.
    QTest::keyClick(nameField, Qt::Key_Return);

    QTRY_VERIFY(!child<QDialog>(view, "createSheet")->isVisible());
    QCOMPARE(nameField->text(), QString());
    QVERIFY(h.state.lastError().has_value());
    QVERIFY(h.state.lastError()->errorDescription().contains("already exists"));
}

void tst_ConfigurationEditorView::creationOutlivingTheViewTouchesNothing()
{
    StateHarness h;
    // The command has to be still running when the view is deleted below, and the delay sees to
    // that.
    h.executor.answer(GCloudCommand::createConfiguration(QStringLiteral("slow")), {.delay = 50ms});
    // Allocated on the heap so that the test can end the view's life in the middle of the command,
    // while the harness and its state live on.
    auto *view = new ConfigurationEditorView(h.state);
    view->show();
    QTest::mouseClick(child<QPushButton>(view, "createConfigurationButton"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(view, "nameField"), QStringLiteral("slow"));
    QTest::mouseClick(child<QPushButton>(view, "sheetCreateButton"), Qt::LeftButton);
    QPointer<ConfigurationEditorView> guard(view);
    delete view;

    // The creation still ends (and re-reads), and nothing touches the gone view.
    QTRY_COMPARE(h.executor.running, 0);
    // Some more turns of the event loop let whatever follows the command run as well. Code
    // resuming with a pointer to the deleted view would do its damage here, within the test.
    QTest::qWait(20);
    QVERIFY(!guard);
    QCOMPARE(h.executor.count(GCloudCommand::createConfiguration(QStringLiteral("slow"))), 1);
}

// Widgets need a QApplication, which this macro creates. The moc file is included because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ConfigurationEditorView)
#include "tst_ConfigurationEditorView.moc"
