// The impersonation section: the rows for the CLI and ADC sides and their
// "Clear", the mode picker, quick impersonation and the manual e-mail.
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ImpersonationView.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/SegmentedControl.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/SymbolLabel.h"
#include "support/ViewFixtures.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;

namespace {

// The two sides get different accounts, so a row that shows or uses the other side's account
// fails.
const QString cliAccount = QStringLiteral("cli-runner@p1.iam.gserviceaccount.com");
const QString adcAccount = QStringLiteral("adc-target@p1.iam.gserviceaccount.com");

// What one side impersonates, reached by its widgets' names.
struct CurrentRow {
    // Borrowed pointers into the view's widgets: a CurrentRow must not be used after its view is
    // gone.
    QWidget *row;
    ElidedLabel *email;
    SmallButton *clear;
};

// Finds the row by its name first and then looks inside it, since both rows use the names "email"
// and "clear" for their parts; a search from the view could not tell them apart.
CurrentRow rowOf(const ImpersonationView &view, const QString &name)
{
    auto *row = ViewFixtures::child<QWidget>(view, name);
    return CurrentRow{row, ViewFixtures::child<ElidedLabel>(row, "email"),
                      ViewFixtures::child<SmallButton>(row, "clear")};
}

QString captionOf(const CurrentRow &row)
{
    return ViewFixtures::child<QLabel>(row.row, "caption")->text();
}

QString symbolOf(const CurrentRow &row)
{
    return ViewFixtures::child<SymbolLabel>(row.row, "symbol")->symbolName();
}

// The quick-impersonate rows shown, once the replaced ones are gone.
QList<RowButton *> quickRows(const ImpersonationView &view)
{
    // A widget handed to deleteLater() remains a child, and findChildren() still returns it, until
    // its deferred delete event is delivered. Passing nullptr delivers those events for every
    // receiver, so the count holds current rows alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return view.findChildren<RowButton *>("quickImpersonateRow");
}

// Picks a mode as the user does, with a click on its segment.
void pickMode(const ImpersonationView &view, ImpersonationMode mode)
{
    auto *picker = ViewFixtures::child<SegmentedControl>(view, "modePicker");
    // The segment is found by the mode's position in allCases(), so the picker has to list its
    // segments in that order.
    QTest::mouseClick(picker->segment(int(ImpersonationModes::allCases().indexOf(mode))),
                      Qt::LeftButton);
    // By default a failed QCOMPARE returns from this helper alone: the test is marked as failed,
    // but its caller runs on.
    QCOMPARE(view.selectedMode(), mode);
}

} // namespace

// Each test builds its own StateHarness, fills in what the reader reports, loads the projects and
// then shows a view on h.state; the commands a click leads to are read back from h.executor. The
// harness is declared before the view, so a view on the stack is destroyed while the state it uses
// still exists.
class tst_ImpersonationView : public QObject {
    Q_OBJECT

private slots:
    void withNothingImpersonated()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        // isVisible() is true only when the ancestors are shown too, so the view has to be on
        // screen before the checks.
        ViewFixtures::show(view);

        QVERIFY(child<QLabel>(view, "noImpersonationText")->isVisible());
        QCOMPARE(child<QLabel>(view, "noImpersonationText")->text(),
                 QStringLiteral("No active impersonation"));
        QVERIFY(!rowOf(view, "cliRow").row->isVisible() && !rowOf(view, "adcRow").row->isVisible());
        QVERIFY(!child<QWidget>(view, "quickImpersonate")->isVisible());
        auto *modePicker = child<SegmentedControl>(view, "modePicker");
        QCOMPARE(modePicker->accessibleName(), QStringLiteral("Mode"));
        QCOMPARE(modePicker->count(), 3);
        // This order matters to other tests, which click segments by index: 2 has to be "Both".
        QCOMPARE(modePicker->segment(0)->text(), QStringLiteral("ADC Only"));
        QCOMPARE(modePicker->segment(1)->text(), QStringLiteral("CLI Only"));
        QCOMPARE(modePicker->segment(2)->text(), QStringLiteral("Both"));
        QCOMPARE(view.selectedMode(), ImpersonationMode::adcOnly);
        QCOMPARE(child<QLineEdit>(view, "emailField")->placeholderText(),
                 QStringLiteral("SA email"));
        QVERIFY(!child<SmallButton>(view, "goButton")->isEnabled());
    }

    // cli and adc are the input, cliRow and adcRow say which rows must show.
    void currentRows_data()
    {
        QTest::addColumn<bool>("cli");
        QTest::addColumn<ADCState>("adc");
        QTest::addColumn<bool>("cliRow");
        QTest::addColumn<bool>("adcRow");

        const ADCState impersonated{ADCType::impersonatedServiceAccount, std::nullopt, adcAccount,
                                    true};
        // Same e-mail as above but another type, which proves that the ADC row depends on the type
        // and not on an e-mail being there.
        const ADCState keyWithEmail{ADCType::serviceAccountKey, std::nullopt, adcAccount, true};
        QTest::newRow("CLI only") << true << ADCState::empty << true << false;
        QTest::newRow("ADC only") << false << impersonated << false << true;
        QTest::newRow("both") << true << impersonated << true << true;
        QTest::newRow("a key's client e-mail is no impersonation")
            << false << keyWithEmail << false << false;
    }

    void currentRows()
    {
        QFETCH(bool, cli);
        QFETCH(ADCState, adc);
        StateHarness h;
        // The reader is filled before the view is built, so the rows are checked as they first
        // appear.
        h.reader.active().project = QStringLiteral("p1");
        if (cli)
            h.reader.active().impersonateServiceAccount = cliAccount;
        h.reader.adcState = adc;
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);

        // QTEST compares with the column of the given name. These two checks settle which rows
        // must show, so the conditions further down cannot hide a missing row.
        QTEST(rowOf(view, "cliRow").row->isVisible(), "cliRow");
        QTEST(rowOf(view, "adcRow").row->isVisible(), "adcRow");
        // The text and the rows exclude each other: for the key with an e-mail neither row shows,
        // so the text must.
        QCOMPARE(child<QLabel>(view, "noImpersonationText")->isVisible(),
                 !rowOf(view, "cliRow").row->isVisible() &&
                     !rowOf(view, "adcRow").row->isVisible());
        if (rowOf(view, "cliRow").row->isVisible()) {
            QCOMPARE(rowOf(view, "cliRow").email->text(), cliAccount);
            QCOMPARE(captionOf(rowOf(view, "cliRow")), QStringLiteral("CLI"));
            QCOMPARE(symbolOf(rowOf(view, "cliRow")), QStringLiteral("terminal.fill"));
        }
        if (rowOf(view, "adcRow").row->isVisible()) {
            QCOMPARE(rowOf(view, "adcRow").email->text(), adcAccount);
            QCOMPARE(captionOf(rowOf(view, "adcRow")), QStringLiteral("ADC"));
            QCOMPARE(symbolOf(rowOf(view, "adcRow")), QStringLiteral("key.fill"));
        }
        // The CLI row comes first.
        if (rowOf(view, "cliRow").row->isVisible() && rowOf(view, "adcRow").row->isVisible())
            QVERIFY(rowOf(view, "cliRow").row->y() < rowOf(view, "adcRow").row->y());
    }

    // Each "Clear" clears its own side, whatever mode the picker shows.
    void clearPassesTheRowsOwnMode()
    {
        StateHarness h;
        h.reader.active().impersonateServiceAccount = cliAccount;
        h.reader.adcState = {ADCType::impersonatedServiceAccount, std::nullopt, adcAccount, true};
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);
        // With "Both" picked, a "Clear" that followed the picker would also revoke the ADC on the
        // first click, and the count of 0 below would fail.
        pickMode(view, ImpersonationMode::both);

        QTest::mouseClick(rowOf(view, "cliRow").clear, Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::clearImpersonation()), 1);
        QCOMPARE(h.executor.count(GCloudCommand::revokeADC()), 0);

        QTest::mouseClick(rowOf(view, "adcRow").clear, Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::revokeADC()), 1);
        // The executor counts from the start of the test, so a total still at 1 means the second
        // click did not clear the CLI side again.
        QCOMPARE(h.executor.count(GCloudCommand::clearImpersonation()), 1);
    }

    void theManualEmailIsTrimmedAndTheFieldEmptiedAfterwards()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);
        // The 50 ms delay keeps the operation open long enough to look at the field while it is
        // still running.
        h.executor.answer(GCloudCommand::adcLoginWithImpersonation(adcAccount),
                          {.outcome = GCloudResult{}, .delay = std::chrono::milliseconds(50)});

        QTest::mouseClick(child<SegmentedControl>(view, "modePicker")->segment(2), Qt::LeftButton);
        QCOMPARE(view.selectedMode(), ImpersonationMode::both);
        auto *emailField = child<QLineEdit>(view, "emailField");
        QTest::keyClicks(emailField, QStringLiteral(" ") + adcAccount + QStringLiteral(" "));
        auto *goButton = child<SmallButton>(view, "goButton");
        QVERIFY(goButton->isEnabled());
        QTest::mouseClick(goButton, Qt::LeftButton);

        // Checked without waiting: the click itself must start the first command, with the blanks
        // already trimmed. For "Both" the CLI side goes first and the ADC login follows.
        QCOMPARE(h.executor.executed.last(), GCloudCommand::setImpersonation(adcAccount));
        // The field keeps the text until the operation has finished.
        QCOMPARE(emailField->text(), QStringLiteral(" ") + adcAccount + QStringLiteral(" "));
        QTRY_COMPARE(emailField->text(), QString());
        QCOMPARE(h.executor.count(GCloudCommand::adcLoginWithImpersonation(adcAccount)), 1);
        // Emptying the field disables the button again, as at the start.
        QVERIFY(!goButton->isEnabled());
    }

    void aManualSubmitOutlivesTheSection()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        // On the heap, so that the test can delete the view in the middle of the operation.
        auto *view = new ImpersonationView(h.state);
        ViewFixtures::show(*view);
        h.executor.answer(GCloudCommand::adcLoginWithImpersonation(adcAccount),
                          {.outcome = GCloudResult{}, .delay = std::chrono::milliseconds(50)});
        QTest::keyClicks(child<QLineEdit>(view, "emailField"), adcAccount);
        // Return submits as the button does. The picker is untouched, so the mode is ADC only and
        // the one command expected is the delayed login.
        QTest::keyClick(child<QLineEdit>(view, "emailField"), Qt::Key_Return);
        // The view goes while the answer is pending. The wait below runs the event loop past that
        // answer, so whatever handles it must manage without the view.
        delete view;
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::adcLoginWithImpersonation(adcAccount)), 1);
    }

    void onlySpacesEnableGoButSubmitNothing()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);
        // A baseline, so that commands run during the setup do not count.
        const qsizetype before = h.executor.executed.size();

        auto *emailField = child<QLineEdit>(view, "emailField");
        QTest::keyClicks(emailField, QStringLiteral("   "));
        // The button looks at the text as typed, the submit at the trimmed text; three spaces pass
        // the first and stop at the second.
        QVERIFY(child<SmallButton>(view, "goButton")->isEnabled());
        QTest::mouseClick(child<SmallButton>(view, "goButton"), Qt::LeftButton);
        QTest::keyClick(emailField, Qt::Key_Return);
        // There is no event to wait for when nothing should happen, so this gives a wrongly
        // started command a moment to appear.
        QTest::qWait(20);
        QCOMPARE(h.executor.executed.size(), before);
        QCOMPARE(emailField->text(), QStringLiteral("   "));
    }

    void quickImpersonateUsesTheActiveProjectsSavedAccounts_data()
    {
        QTest::addColumn<std::optional<QString>>("activeProject");
        QTest::addColumn<QString>("expectedShown");
        QTest::newRow("active project: its accounts")
            << std::optional(QStringLiteral("p1")) << "Deployer";
        // Without an active project the accounts saved under the empty project id are offered.
        // This one has no name, so its e-mail is shown instead.
        QTest::newRow("no active project: the empty project id")
            << std::optional<QString>() << cliAccount;
    }

    void quickImpersonateUsesTheActiveProjectsSavedAccounts()
    {
        QFETCH(std::optional<QString>, activeProject);
        QFETCH(QString, expectedShown);
        StateHarness h;
        h.reader.active().project = activeProject;
        // Both accounts are saved in both runs, so the single row expected below also proves that
        // the other project's account is left out.
        h.serviceAccounts.add({adcAccount, QStringLiteral("p1"), QStringLiteral("Deployer")});
        h.serviceAccounts.add({cliAccount, QString(), std::nullopt});
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);

        QVERIFY(child<QWidget>(view, "quickImpersonate")->isVisible());
        QCOMPARE(quickRows(view).size(), 1);
        QCOMPARE(quickRows(view).first()->findChild<ElidedLabel *>()->text(), expectedShown);

        // Picks a mode other than the default, ADC only: setImpersonation once and no ADC login
        // shows that a quick row follows the picker.
        pickMode(view, ImpersonationMode::cliOnly);
        QTest::mouseClick(quickRows(view).first(), Qt::LeftButton);
        const QString email = activeProject ? adcAccount : cliAccount;
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::setImpersonation(email)), 1);
        QCOMPARE(h.executor.count(GCloudCommand::adcLoginWithImpersonation(email)), 0);
    }

    void savingAnAccountShowsItAtOnce()
    {
        StateHarness h;
        h.reader.active().project = QStringLiteral("p1");
        ViewFixtures::loadProjects(h, {});
        ImpersonationView view(h.state);
        ViewFixtures::show(view);
        // An active project without saved accounts keeps the section hidden.
        QVERIFY(!child<QWidget>(view, "quickImpersonate")->isVisible());
        h.serviceAccounts.add({adcAccount, QStringLiteral("p1"), std::nullopt});
        // No wait here: the view has to react within add() itself, before the event loop runs
        // again.
        QVERIFY(child<QWidget>(view, "quickImpersonate")->isVisible());
        QCOMPARE(quickRows(view).size(), 1);
    }
};

// Widgets need a QApplication, which this macro creates when the test includes QtWidgets.
QTEST_MAIN(tst_ImpersonationView)
#include "tst_ImpersonationView.moc"
