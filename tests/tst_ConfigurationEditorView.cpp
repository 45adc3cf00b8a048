// The manager window's Configurations tab, driven through a real state object
// on a scripted gcloud and an in-memory configuration directory.
#include "support/AwaitTask.h"
#include "support/StateHarness.h"
#include "support/ViewFixtures.h"

#include "TarnwickUI/ConfigurationEditorView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/StatusBadge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;
using namespace std::chrono_literals;

namespace {

QStringList buttonNames(QWidget *row)
{
    QStringList names;
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>())
        names.append(button->accessibleName());
    return names;
}

QAbstractButton *button(QWidget *row, const QString &name)
{
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

QStringList texts(QWidget *row)
{
    QStringList result;
    for (ElidedLabel *label : row->findChildren<ElidedLabel *>())
        result.append(label->text());
    return result;
}

QStringList rowNames(const ConfigurationEditorView &view)
{
    QStringList names;
    for (QWidget *row : view.rows())
        names.append(row->property("configurationName").toString());
    return names;
}

// Three configurations: the active one with a project, account, region and
// zone, one with a project only, one with a zone and an impersonated account.
void fillConfigurations(StateHarness &h)
{
    h.reader.activeName = QStringLiteral("default");
    h.reader.configurations[QStringLiteral("default")] = {
        QStringLiteral("p1"), QStringLiteral("me@example.com"), QStringLiteral("europe-west1"),
        QStringLiteral("europe-west1-b"), std::nullopt};
    h.reader.configurations[QStringLiteral("work")] = {QStringLiteral("w1"), std::nullopt,
                                                       std::nullopt, std::nullopt, std::nullopt};
    h.reader.configurations[QStringLiteral("bare")] = {
        std::nullopt, std::nullopt, std::nullopt, QStringLiteral("zone-only"),
        QStringLiteral("robot@p1.iam.gserviceaccount.com")};
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(QStringLiteral("[]")));
}

} // namespace

class tst_ConfigurationEditorView : public QObject {
    Q_OBJECT
private slots:
    void rowsShowPropertiesAndOnlyInactiveOnesHaveButtons();
    void activateAndDeleteRunGcloudAndTheListFollows();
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
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);

    QCOMPARE(rowNames(view), (QStringList{"bare", "default", "work"}));

    QWidget *active = view.row(QStringLiteral("default"));
    QCOMPARE(texts(active), (QStringList{"default", "Project: p1", "Account: me@example.com",
                                         "Region: europe-west1", "Zone: europe-west1-b"}));
    const QList<StatusBadge *> badges = active->findChildren<StatusBadge *>();
    QCOMPARE(badges.size(), 1);
    QCOMPARE(badges[0]->text(), QStringLiteral("active"));
    QCOMPARE(badges[0]->icon(), std::nullopt);
    QVERIFY2(buttonNames(active).isEmpty(), qPrintable(buttonNames(active).join(", ")));
    QCOMPARE(active->accessibleName(), QStringLiteral("default, active"));

    QWidget *work = view.row(QStringLiteral("work"));
    QCOMPARE(texts(work), (QStringList{"work", "Project: w1"}));
    QVERIFY(work->findChildren<StatusBadge *>().isEmpty());
    QCOMPARE(buttonNames(work),
             (QStringList{"Activate configuration work", "Delete configuration work"}));

    QCOMPARE(
        texts(view.row(QStringLiteral("bare"))),
        (QStringList{"bare", "Zone: zone-only", "Impersonates: robot@p1.iam.gserviceaccount.com"}));
    QCOMPARE(buttonNames(view.row(QStringLiteral("bare"))),
             (QStringList{"Activate configuration bare", "Delete configuration bare"}));
}

void tst_ConfigurationEditorView::activateAndDeleteRunGcloudAndTheListFollows()
{
    StateHarness h;
    fillConfigurations(h);
    h.executor.answer(GCloudCommand::activateConfiguration(QStringLiteral("work")),
                      {.delay = 10ms, .sideEffect = [&h] { h.reader.activeName = "work"; }});
    h.executor.answer(
        GCloudCommand::deleteConfiguration(QStringLiteral("bare")),
        {.delay = 10ms, .sideEffect = [&h] { h.reader.configurations.remove("bare"); }});
    awaitTask(h.state.reload());
    ConfigurationEditorView view(h.state);
    view.show();

    QTest::mouseClick(
        button(view.row(QStringLiteral("work")), QStringLiteral("Activate configuration work")),
        Qt::LeftButton);
    QTRY_VERIFY(view.row(QStringLiteral("work")) &&
                view.row(QStringLiteral("work"))->accessibleName() == "work, active");
    QVERIFY(buttonNames(view.row(QStringLiteral("work"))).isEmpty());
    QCOMPARE(buttonNames(view.row(QStringLiteral("default"))),
             (QStringList{"Activate configuration default", "Delete configuration default"}));

    // Deleting asks first: Cancel (the default) deletes nothing, Delete does.
    const auto askToDelete = [&] {
        QTest::mouseClick(
            button(view.row(QStringLiteral("bare")), QStringLiteral("Delete configuration bare")),
            Qt::LeftButton);
        auto *question = view.findChild<QMessageBox *>("deleteConfirmation");
        QVERIFY(question && question->isVisible());
        QVERIFY(question->text().contains(u"bare"));
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::Cancel));
    };
    askToDelete();
    view.findChild<QMessageBox *>("deleteConfirmation")->button(QMessageBox::Cancel)->click();
    QTRY_VERIFY(!view.findChild<QMessageBox *>("deleteConfirmation"));
    QCOMPARE(h.executor.count(GCloudCommand::deleteConfiguration(QStringLiteral("bare"))), 0);
    askToDelete();
    view.findChild<QPushButton *>("confirmDeleteButton")->click();
    QCOMPARE(h.executor.count(GCloudCommand::deleteConfiguration(QStringLiteral("bare"))), 1);
    QTRY_COMPARE(rowNames(view), (QStringList{"default", "work"}));
}

void tst_ConfigurationEditorView::emptyListKeepsTheFooter()
{
    // Before the first read the state object knows no configuration.
    StateHarness h;
    ConfigurationEditorView view(h.state);
    view.show();
    QVERIFY(view.rows().isEmpty());
    QVERIFY(child<QPushButton>(view, "createConfigurationButton")->isVisible());
    QCOMPARE(child<QPushButton>(view, "createConfigurationButton")->text(),
             QStringLiteral("Create Configuration"));
}

void tst_ConfigurationEditorView::createSheetEnablesOnAnyTextAndClosesAfterCreation()
{
    StateHarness h;
    fillConfigurations(h);
    const QString name = QStringLiteral("new cfg ");
    h.executor.answer(GCloudCommand::createConfiguration(name),
                      {.delay = 100ms, .sideEffect = [&h, name] {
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
    QVERIFY(!sheetCreateButton->isEnabled());

    QTRY_VERIFY(!createSheet->isVisible());
    QCOMPARE(nameField->text(), QString());
    QVERIFY(view.row(name));
    QCOMPARE(view.row(name)->accessibleName(), name + ", active");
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
    QCOMPARE(nameField->text(), QString());

    // The window's own dismissal (Escape) leaves the text for the next opening.
    QTest::keyClicks(nameField, QStringLiteral("kept"));
    QTest::keyClick(createSheet, Qt::Key_Escape);
    QVERIFY(!createSheet->isVisible());
    QTest::mouseClick(createConfigurationButton, Qt::LeftButton);
    QCOMPARE(nameField->text(), QStringLiteral("kept"));
    QVERIFY(h.executor.executed.isEmpty());
}

void tst_ConfigurationEditorView::failedCreationStillClosesTheSheet()
{
    StateHarness h;
    h.executor.answer(GCloudCommand::createConfiguration(QStringLiteral("dup")),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: Cannot create configuration "
                                                               "[dup], it already exists.")));
    ConfigurationEditorView view(h.state);
    view.show();
    QTest::mouseClick(child<QPushButton>(view, "createConfigurationButton"), Qt::LeftButton);
    auto *nameField = child<QLineEdit>(view, "nameField");
    QTest::keyClicks(nameField, QStringLiteral("dup"));
    QTest::keyClick(nameField, Qt::Key_Return);

    QTRY_VERIFY(!child<QDialog>(view, "createSheet")->isVisible());
    QCOMPARE(nameField->text(), QString());
    QVERIFY(h.state.lastError().has_value());
    QVERIFY(h.state.lastError()->errorDescription().contains("already exists"));
}

void tst_ConfigurationEditorView::creationOutlivingTheViewTouchesNothing()
{
    StateHarness h;
    h.executor.answer(GCloudCommand::createConfiguration(QStringLiteral("slow")), {.delay = 50ms});
    auto *view = new ConfigurationEditorView(h.state);
    view->show();
    QTest::mouseClick(child<QPushButton>(view, "createConfigurationButton"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(view, "nameField"), QStringLiteral("slow"));
    QTest::mouseClick(child<QPushButton>(view, "sheetCreateButton"), Qt::LeftButton);
    QPointer<ConfigurationEditorView> guard(view);
    delete view;

    // The creation still ends (and re-reads), and nothing touches the gone view.
    QTRY_COMPARE(h.executor.running, 0);
    QTest::qWait(20);
    QVERIFY(!guard);
    QCOMPARE(h.executor.count(GCloudCommand::createConfiguration(QStringLiteral("slow"))), 1);
}

QTEST_MAIN(tst_ConfigurationEditorView)
#include "tst_ConfigurationEditorView.moc"
