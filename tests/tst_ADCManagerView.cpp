// The manager window's ADC tab, driven through a real state object on a
// scripted gcloud and an in-memory configuration directory.
#include "support/AwaitTask.h"
#include "support/StateHarness.h"
#include "support/ViewFixtures.h"

#include "TarnwickUI/ADCManagerView.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;
using namespace std::chrono_literals;

// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(ADCState)

namespace {

const QString keyEmail = QStringLiteral("deployer@p1.iam.gserviceaccount.com");

// Fills the fake reader first and reloads afterwards, so a view built after this call finds the
// state already up to date. A null activeProject stands for a configuration without a project.
void load(StateHarness &h, const ADCState &adc, const std::optional<QString> &activeProject)
{
    h.reader.adcState = adc;
    h.reader.active().project = activeProject;
    // An empty JSON list, for any project listing that is asked for.
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::success("[]"));
    awaitTask(h.state.reload());
    // Changes of "gcloud's files" reach the state through the watcher.
    h.state.startWatching();
}

// The status box's lines as shown, in order, each "Label: value".
QStringList shownStatusLines(const ADCManagerView &view)
{
    auto *grid = qobject_cast<QGridLayout *>(child<QGroupBox>(view, "statusBox")->layout());
    QStringList lines;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QLayoutItem *label = grid->itemAtPosition(row, 0);
        QLayoutItem *value = grid->itemAtPosition(row, 1);
        if (!label || !value) // an empty grid still counts one row
            continue;
        if (!label->widget()->isHidden())
            lines.append(qobject_cast<QLabel *>(label->widget())->text() + u' ' +
                         qobject_cast<QLabel *>(value->widget())->text());
    }
    return lines;
}

} // namespace

// Each test builds its own harness before its view, so the state outlives the view that was given
// a reference to it.
class tst_ADCManagerView : public QObject {
    Q_OBJECT
private slots:
    void statusLines_data();
    void statusLines();
    void statusFollowsTheStateButTheFieldDoesNot();
    void setQuotaProjectPassesTheTextAsTypedAndKeepsIt();
    void useActiveProjectExistsOnlyWithOne();
    void loginShowsThatItWaitsForTheBrowser();
};

void tst_ADCManagerView::statusLines_data()
{
    QTest::addColumn<ADCState>("adc");
    QTest::addColumn<QStringList>("lines");

    // The lists are compared whole, so a value that is not set must leave out its line, and the
    // client e-mail comes before the quota project.
    QTest::newRow("no ADC file") << ADCState::empty
                                 << QStringList{"Type: Not Configured", "Valid: No"};
    QTest::newRow("service-account key with its client e-mail")
        << ADCState{ADCType::serviceAccountKey, std::nullopt, keyEmail, true}
        << QStringList{"Type: Service Account Key", "Valid: Yes", "Client Email: " + keyEmail};
    QTest::newRow("user credentials with a quota project")
        << ADCState{ADCType::userCredentials, QStringLiteral("billing-1"), std::nullopt, true}
        << QStringList{"Type: User Credentials (authorized_user)", "Valid: Yes",
                       "Quota Project: billing-1"};
    QTest::newRow("impersonated, everything set")
        << ADCState{ADCType::impersonatedServiceAccount, QStringLiteral("q"), keyEmail, true}
        << QStringList{"Type: Impersonated Service Account", "Valid: Yes",
                       "Client Email: " + keyEmail, "Quota Project: q"};
}

void tst_ADCManagerView::statusLines()
{
    QFETCH(ADCState, adc);
    QFETCH(QStringList, lines);
    StateHarness h;
    load(h, adc, std::nullopt);
    ADCManagerView view(h.state);
    view.show();
    QCOMPARE(shownStatusLines(view), lines);
}

void tst_ADCManagerView::statusFollowsTheStateButTheFieldDoesNot()
{
    StateHarness h;
    load(h, {ADCType::userCredentials, QStringLiteral("billing-1"), std::nullopt, true},
         QStringLiteral("p1"));
    ADCManagerView view(h.state);
    view.show();
    auto *quotaProjectField = child<QLineEdit>(view, "quotaProjectField");
    QCOMPARE(quotaProjectField->text(), QStringLiteral("billing-1"));
    QCOMPARE(quotaProjectField->placeholderText(), QStringLiteral("Quota project ID"));

    // gcloud changed the ADC file: the box follows, the field keeps its text.
    h.reader.adcState = ADCState::empty;
    h.watcher.notifyChange();
    QTRY_COMPARE(shownStatusLines(view), (QStringList{"Type: Not Configured", "Valid: No"}));
    QCOMPARE(quotaProjectField->text(), QStringLiteral("billing-1"));
}

void tst_ADCManagerView::setQuotaProjectPassesTheTextAsTypedAndKeepsIt()
{
    StateHarness h;
    load(h, ADCState::empty, std::nullopt);
    h.executor.answer(GCloudCommand::setQuotaProject(QStringLiteral("billing-2 ")),
                      {.delay = 30ms, .sideEffect = [&h] {
                           h.reader.adcState.quotaProject = QStringLiteral("billing-2 ");
                       }});
    ADCManagerView view(h.state);
    view.show();
    auto *quotaProjectField = child<QLineEdit>(view, "quotaProjectField");
    QCOMPARE(quotaProjectField->text(), QString());
    auto *setQuotaButton = child<QPushButton>(view, "setQuotaButton");
    QVERIFY(!setQuotaButton->isEnabled());

    QTest::keyClicks(quotaProjectField, QStringLiteral("billing-2 "));
    QVERIFY(setQuotaButton->isEnabled());
    QTest::mouseClick(setQuotaButton, Qt::LeftButton);
    auto *progressText = child<QLabel>(view, "progressText");
    QVERIFY(progressText->isVisible());
    QCOMPARE(progressText->text(), QStringLiteral("Setting the quota project..."));
    QTRY_VERIFY(!progressText->isVisible());

    QCOMPARE(h.executor.count(GCloudCommand::setQuotaProject(QStringLiteral("billing-2 "))), 1);
    QCOMPARE(quotaProjectField->text(), QStringLiteral("billing-2 "));
    QVERIFY(shownStatusLines(view).contains(QStringLiteral("Quota Project: billing-2 ")));

    QTest::keyClick(quotaProjectField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(child<QLineEdit>(view, "quotaProjectField"), Qt::Key_Delete);
    QVERIFY(!child<QPushButton>(view, "setQuotaButton")->isEnabled());
}

void tst_ADCManagerView::useActiveProjectExistsOnlyWithOne()
{
    StateHarness h;
    load(h, ADCState::empty, std::nullopt);
    ADCManagerView view(h.state);
    view.show();
    // The button is part of the view even without an active project, only hidden; child() would
    // abort if it were missing.
    auto *useActiveProjectButton = child<QPushButton>(view, "useActiveProjectButton");
    QCOMPARE(useActiveProjectButton->text(), QStringLiteral("Use Active Project as Quota Project"));
    QVERIFY(!useActiveProjectButton->isVisible());

    // A project that appears later must reveal the button in the view that is already open.
    h.reader.active().project = QStringLiteral("p9");
    h.watcher.notifyChange();
    QTRY_VERIFY(useActiveProjectButton->isVisible());
    // The typed text differs from the active project, which shows that the button sends p9 and not
    // the contents of the field.
    QTest::keyClicks(child<QLineEdit>(view, "quotaProjectField"), QStringLiteral("typed"));
    QTest::mouseClick(useActiveProjectButton, Qt::LeftButton);
    QCOMPARE(h.executor.count(GCloudCommand::setQuotaProject(QStringLiteral("p9"))), 1);
    QTRY_VERIFY(!child<QLabel>(view, "progressText")->isVisible());
    // Setting the quota project from the active project must not overwrite what the user was
    // typing.
    QCOMPARE(child<QLineEdit>(view, "quotaProjectField")->text(), QStringLiteral("typed"));
}

void tst_ADCManagerView::loginShowsThatItWaitsForTheBrowser()
{
    StateHarness h;
    load(h, ADCState::empty, std::nullopt);
    h.executor.answer(
        GCloudCommand::applicationDefaultLogin(),
        {.delay = 80ms, .sideEffect = [&h] {
             h.reader.adcState = {ADCType::userCredentials, std::nullopt, std::nullopt, true};
         }});
    auto *view = new ADCManagerView(h.state);
    view->show();
    auto *loginButton = child<QPushButton>(view, "loginButton");
    QCOMPARE(loginButton->text(), QStringLiteral("Run ADC Login (opens browser)"));
    QVERIFY(loginButton->isDefault());

    QTest::mouseClick(loginButton, Qt::LeftButton);
    QCOMPARE(h.executor.count(GCloudCommand::applicationDefaultLogin()), 1);
    auto *progressText = child<QLabel>(view, "progressText");
    QVERIFY(progressText->isVisible());
    QCOMPARE(progressText->text(),
             QStringLiteral("Waiting for the ADC sign-in in your browser..."));
    // The tab stays usable while the sign-in waits.
    QVERIFY(child<QLineEdit>(view, "quotaProjectField")->isEnabled() && loginButton->isEnabled());
    QTRY_VERIFY(!progressText->isVisible());
    QCOMPARE(shownStatusLines(*view),
             (QStringList{"Type: User Credentials (authorized_user)", "Valid: Yes"}));

    // A sign-in that ends after its window is gone touches nothing.
    QTest::mouseClick(loginButton, Qt::LeftButton);
    delete view;
    QTRY_COMPARE(h.executor.running, 0);
    QTest::qWait(20);
}

// The test class is declared in a source file, so the moc output has to be included below it.
QTEST_MAIN(tst_ADCManagerView)
#include "tst_ADCManagerView.moc"
