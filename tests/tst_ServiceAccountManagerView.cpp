// The manager window's Service Accounts tab, driven through a real state
// object on a scripted gcloud; the saved accounts live in the in-memory store.
#include "support/AwaitTask.h"
#include "support/StateHarness.h"
#include "support/ViewFixtures.h"

#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SegmentedControl.h"
#include "TarnwickUI/ServiceAccountManagerView.h"
#include "TarnwickUI/Spinner.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;
using namespace std::chrono_literals;
using Content = ServiceAccountManagerView::Content;

namespace {

// The scripted gcloud lists alice and bob. The third address reaches the view only by being saved,
// so where a row appears tells which source it came from.
const QString alice = QStringLiteral("alice@p1.iam.gserviceaccount.com");
const QString bob = QStringLiteral("bob@p1.iam.gserviceaccount.com");
const QString saved = QStringLiteral("saved@p1.iam.gserviceaccount.com");

// The spinner beside the project picker shows while its accounts are listed.
bool loadingAccounts(const ServiceAccountManagerView &view)
{
    // isHidden() reads the spinner's own flag. isVisible() would also be false whenever the window
    // around it is not shown.
    return !child<Spinner>(view, "accountsSpinner")->isHidden();
}

// The list's sections in order, once the replaced ones are gone.
QStringList sectionTitles(const ServiceAccountManagerView &view)
{
    // Widgets given to deleteLater() stay children until this event is delivered, so without it
    // findChildren() would also return the headers of the list just replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList titles;
    for (const SectionHeader *header : view.findChildren<SectionHeader *>())
        titles.append(header->title());
    return titles;
}

// Reads the "email" property each row carries, in the order of the rows. A row without the
// property would show up as an empty string and fail the comparison.
QStringList emails(const QList<QWidget *> &rows)
{
    QStringList result;
    for (QWidget *row : rows)
        result.append(row->property("email").toString());
    return result;
}

// Looks in the one section only, so an account listed under the other heading gives nullptr.
// button() and buttonNames() use the row without a check, so pass them only a row that must exist.
QWidget *row(const ServiceAccountManagerView &view, const QString &section, const QString &email)
{
    for (QWidget *row : view.rows(section)) {
        if (row->property("email") == email)
            return row;
    }
    return nullptr;
}

// Finds a button by its accessible name, which contains the account's address. A click through
// this helper therefore also checks that screen readers get a name telling the rows apart.
QAbstractButton *button(QWidget *row, const QString &name)
{
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

QStringList buttonNames(QWidget *row)
{
    QStringList names;
    for (QAbstractButton *button : row->findChildren<QAbstractButton *>())
        names.append(button->accessibleName());
    return names;
}

// Active project p1 (not in any fetched list: offline there is none); gcloud
// lists alice and bob for it.
void fillProject(StateHarness &h, std::chrono::milliseconds listingDelay = 0ms)
{
    // The first field is the active project, which the view picks when it is first shown. The
    // picker must offer p1 although the project listing below fails.
    h.reader.active() = {QStringLiteral("p1"), QStringLiteral("me@example.com"), {}, {}, {}};
    h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::exit(1, "offline"));
    // A test that needs another result calls answer() again for the same command after this
    // helper. The delay keeps the listing under way long enough for a test to look at the view
    // meanwhile.
    h.executor.answer(
        GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
        {.outcome = GCloudResult{0, serviceAccountListJson({{alice, "Alice"}, {bob, ""}}), {}},
         .delay = listingDelay});
    // The reload has ended before the caller builds its view, so p1 is already known as the active
    // project at the first show().
    awaitTask(h.state.reload());
}

} // namespace

// Each test builds its own StateHarness, scripts gcloud's answers, and then creates the view on
// the harness's state. The harness is declared first so that it is destroyed last, as the view
// holds on to that state. Listings end through the event loop, so tests wait for the picker's
// spinner to hide before they look at rows, while clicks on rows and the picker take effect at
// once.
class tst_ServiceAccountManagerView : public QObject {
    Q_OBJECT
private slots:
    void noProjectShowsTheSelectPanelAndAddIsDisabled();
    void firstShowSelectsTheActiveProjectAndLists();
    void savedAndDiscoveredSectionsShowEachAccountOnce();
    void starSavesAndTrashRemoves();
    void aFailedListingShowsTheSavedOnesAndWhyInOneLine();
    void anEmptyListingSaysThereAreNone();
    void aFailedListingIsNotToldAsNoAccounts();
    void loadingKeepsTheListAndSpinsInTheHeader();
    void choosingNoProjectStartsNothing();
    void onlyTheLatestListingCounts();
    void addStoresTheTextsAsTyped();
    void impersonateUsesTheModeOfThePress_data();
    void impersonateUsesTheModeOfThePress();
};

void tst_ServiceAccountManagerView::noProjectShowsTheSelectPanelAndAddIsDisabled()
{
    StateHarness h;
    ServiceAccountManagerView view(h.state);
    view.show();

    QCOMPARE(view.content(), Content::selectProject);
    QCOMPARE(child<QLabel>(view, "emptyStateTitle")->text(), QStringLiteral("Select a Project"));
    QCOMPARE(child<QLabel>(view, "emptyStateDescription")->text(),
             QStringLiteral("Choose a project to manage its service accounts"));
    // No projects were loaded, so the prompt is the only entry.
    QCOMPARE(child<QComboBox>(view, "projectPicker")->count(), 1);
    QCOMPARE(child<QComboBox>(view, "projectPicker")->itemText(0),
             QStringLiteral("Select a project"));
    QCOMPARE(child<QLineEdit>(view, "emailField")->placeholderText(),
             QStringLiteral("Service account email"));
    QCOMPARE(child<QLineEdit>(view, "labelField")->placeholderText(),
             QStringLiteral("Label (optional)"));

    // With an address typed in, the missing project is the only thing left to keep the button
    // disabled.
    QTest::keyClicks(child<QLineEdit>(view, "emailField"), alice);
    QVERIFY(!child<QPushButton>(view, "addButton")->isEnabled());
    // Showing the tab and typing in it ran no gcloud command.
    QCOMPARE(h.executor.executed, QList<GCloudCommand>{});
}

void tst_ServiceAccountManagerView::firstShowSelectsTheActiveProjectAndLists()
{
    StateHarness h;
    // The display names "Zero" and "One" differ from the ids, so the checks on the picker's texts
    // below prove that it shows ids.
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"p0", "Zero"}, {"p1", "One"}})));
    h.reader.active().project = QStringLiteral("p1");
    h.executor.answer(GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
                      ScriptedExecutor::success(serviceAccountListJson({{alice, "Alice"}})));
    awaitTask(h.state.reload());

    ServiceAccountManagerView view(h.state);
    // Nothing is listed before the tab is first seen.
    QCOMPARE(h.executor.count(GCloudCommand::listServiceAccounts(QStringLiteral("p1"))), 0);
    view.show();
    QCOMPARE(child<QComboBox>(view, "projectPicker")->currentData().toString(),
             QStringLiteral("p1"));
    auto *projectPicker = child<QComboBox>(view, "projectPicker");
    QCOMPARE(projectPicker->currentText(), QStringLiteral("p1"));
    QStringList choices;
    // The prompt keeps index 0 even with projects loaded. Other tests select index 0 to choose no
    // project.
    for (int i = 0; i < projectPicker->count(); ++i)
        choices.append(projectPicker->itemText(i));
    QCOMPARE(choices, (QStringList{"Select a project", "p0", "p1"}));

    QTRY_VERIFY(!loadingAccounts(view));
    QCOMPARE(sectionTitles(view), QStringList{"Discovered from GCP"});
    QWidget *aliceRow = row(view, "Discovered from GCP", alice);
    // Stops here if the row is absent, since the next lines use the pointer.
    QVERIFY(aliceRow);
    QCOMPARE(aliceRow->findChild<ElidedLabel *>("displayName")->text(), QStringLiteral("Alice"));
    // The whole list is compared, so a trash button on an account that is not saved would fail
    // here too.
    QCOMPARE(buttonNames(aliceRow),
             (QStringList{"Impersonate " + alice, "Save " + alice + " for quick access"}));
    QCOMPARE(button(aliceRow, "Save " + alice + " for quick access")->toolTip(),
             QStringLiteral("Save for quick access"));
}

void tst_ServiceAccountManagerView::savedAndDiscoveredSectionsShowEachAccountOnce()
{
    StateHarness h;
    h.serviceAccounts.add({saved, QStringLiteral("p1"), QStringLiteral("Mine")});
    // alice is both saved and listed by gcloud, and must then appear under "Saved" only. She is
    // saved without a label while gcloud calls her "Alice", which shows below whether the saved
    // row borrows that name.
    h.serviceAccounts.add({alice, QStringLiteral("p1"), std::nullopt});
    fillProject(h);
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));

    QCOMPARE(view.content(), Content::list);
    QCOMPARE(sectionTitles(view), (QStringList{"Saved", "Discovered from GCP"}));
    // The order of saving, not of the alphabet, which would put alice first.
    QCOMPARE(emails(view.rows("Saved")), (QStringList{saved, alice}));
    QCOMPARE(emails(view.rows("Discovered from GCP")), QStringList{bob});
    // A saved row has the trash; bob's empty display name shows no second line.
    QCOMPARE(buttonNames(row(view, "Saved", alice)),
             (QStringList{"Impersonate " + alice, "Delete " + alice + " from the saved accounts"}));
    // The saved record has no label, and gcloud's "Alice" does not fill the gap.
    QVERIFY(!row(view, "Saved", alice)->findChild<ElidedLabel *>("displayName"));
    QVERIFY(!row(view, "Discovered from GCP", bob)->findChild<ElidedLabel *>("displayName"));
    QCOMPARE(row(view, "Saved", saved)->findChild<ElidedLabel *>("displayName")->text(),
             QStringLiteral("Mine"));
}

void tst_ServiceAccountManagerView::starSavesAndTrashRemoves()
{
    StateHarness h;
    fillProject(h);
    ServiceAccountManagerView view(h.state);
    view.show();
    // The rows to click exist only once the listing has arrived. Everything after this line is
    // checked without waiting.
    QTRY_VERIFY(!loadingAccounts(view));

    QTest::mouseClick(
        button(row(view, "Discovered from GCP", alice), "Save " + alice + " for quick access"),
        Qt::LeftButton);
    // The listed record is saved unchanged, and the row moves to "Saved".
    QCOMPARE(h.serviceAccounts.serviceAccounts("p1"),
             (QList<ServiceAccount>{{alice, QStringLiteral("p1"), QStringLiteral("Alice")}}));
    // The sections change within the click itself. The accounts already listed are split anew
    // between the two headings, so no second listing is needed.
    QCOMPARE(emails(view.rows("Saved")), QStringList{alice});
    QCOMPARE(emails(view.rows("Discovered from GCP")), QStringList{bob});

    // Removing it (no confirmation) puts it back among the listed ones.
    QTest::mouseClick(
        button(row(view, "Saved", alice), "Delete " + alice + " from the saved accounts"),
        Qt::LeftButton);
    QVERIFY(h.serviceAccounts.serviceAccounts("p1").isEmpty());
    // The "Saved" heading goes with its last row, and an empty section is not kept.
    QCOMPARE(sectionTitles(view), QStringList{"Discovered from GCP"});
    // alice returns to her place in gcloud's order, ahead of bob, and is not appended at the end.
    QCOMPARE(emails(view.rows("Discovered from GCP")), (QStringList{alice, bob}));
}

void tst_ServiceAccountManagerView::aFailedListingShowsTheSavedOnesAndWhyInOneLine()
{
    StateHarness h;
    h.serviceAccounts.add({saved, QStringLiteral("p1"), std::nullopt});
    fillProject(h);
    // Replaces the answer fillProject() set, before the view asks for it.
    h.executor.answer(GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
                      ScriptedExecutor::exit(1, "PERMISSION_DENIED"));
    // The reload in fillProject() ran with a failing project listing. Clearing the error here
    // means that one found at the end could only come from the service account listing.
    h.state.setLastError(std::nullopt);
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));

    QCOMPARE(view.content(), Content::list);
    // No "Discovered from GCP" heading appears when the listing failed, not even an empty one.
    QCOMPARE(sectionTitles(view), QStringList{"Saved"});
    QCOMPARE(emails(view.rows("Saved")), QStringList{saved});
    auto *why = child<ElidedLabel>(view, "listingError");
    QVERIFY(why->isVisible());
    QCOMPARE(why->text(), QStringLiteral("Could not list the service accounts: PERMISSION_DENIED"));
    // A listing that fails is not an error of the state object.
    QCOMPARE(h.state.lastError(), std::nullopt);

    // The next listing that works takes the line away.
    h.executor.answer(GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
                      ScriptedExecutor::success(serviceAccountListJson({{alice, "Alice"}})));
    auto *picker = child<QComboBox>(view, "projectPicker");
    // Selecting the entry that is already current would signal no change, so the test goes by way
    // of the prompt to have p1 listed again.
    picker->setCurrentIndex(0);
    picker->setCurrentIndex(picker->findData(QStringLiteral("p1")));
    QTRY_VERIFY(!loadingAccounts(view));
    // The same label is hidden and not replaced, so the pointer taken before the second listing
    // still holds.
    QVERIFY(!why->isVisible());
    QCOMPARE(emails(view.rows("Discovered from GCP")), QStringList{alice});
}

void tst_ServiceAccountManagerView::anEmptyListingSaysThereAreNone()
{
    StateHarness h;
    fillProject(h);
    // A listing that succeeds with an empty array. This is the case that may say there are no
    // accounts, unlike a listing that exits with an error.
    h.executor.answer(GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
                      ScriptedExecutor::success("[]"));
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));

    QCOMPARE(view.content(), Content::noAccounts);
    QCOMPARE(child<QLabel>(view, "emptyStateTitle")->text(),
             QStringLiteral("No Service Accounts Found"));
    QCOMPARE(child<QLabel>(view, "emptyStateDescription")->text(),
             QStringLiteral("No service accounts found for this project. Add one manually below."));
    QVERIFY(!child<ElidedLabel>(view, "listingError")->isVisible());
    // The add row still works: the added account replaces the panel.
    QTest::keyClicks(child<QLineEdit>(view, "emailField"), saved);
    QTest::mouseClick(child<QPushButton>(view, "addButton"), Qt::LeftButton);
    // The list takes the panel's place as soon as the button is pressed, with no listing in
    // between.
    QCOMPARE(emails(view.rows("Saved")), QStringList{saved});
}

// gcloud's refusal, in one line: never "no service accounts", which would
// send the user looking for accounts that may well exist.
void tst_ServiceAccountManagerView::aFailedListingIsNotToldAsNoAccounts()
{
    StateHarness h;
    fillProject(h);
    // Two lines of error output, of which only the second says why the listing failed. The warning
    // comes first, so taking the first line would show the wrong reason.
    h.executor.answer(
        GCloudCommand::listServiceAccounts(QStringLiteral("p1")),
        ScriptedExecutor::exit(1, "WARNING: old Python\nERROR: (gcloud.iam.service-accounts.list) "
                                  "PERMISSION_DENIED: Permission 'iam.serviceAccounts.list' "
                                  "denied on resource (or it may not exist).\n"));
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));

    // Nothing is saved, so there is no list to keep and the failure gets a panel of its own,
    // distinct from Content::noAccounts.
    QCOMPARE(view.content(), Content::listingFailed);
    QCOMPARE(child<QLabel>(view, "emptyStateTitle")->text(),
             QStringLiteral("Could Not List Service Accounts"));
    QCOMPARE(child<QLabel>(view, "emptyStateDescription")->text(),
             QStringLiteral("Add one manually below."));
    auto *why = child<ElidedLabel>(view, "listingError");
    QVERIFY(why->isVisible());
    // The warning line and the "ERROR: " prefix are gone from the text. The row's tooltip, checked
    // below, still has the warning.
    QCOMPARE(why->text(), QStringLiteral("Could not list the service accounts: "
                                         "(gcloud.iam.service-accounts.list) PERMISSION_DENIED: "
                                         "Permission 'iam.serviceAccounts.list' denied on resource "
                                         "(or it may not exist)."));
    QVERIFY(child<QWidget>(view, "listingErrorRow")->toolTip().contains(u"WARNING: old Python"));
}

void tst_ServiceAccountManagerView::loadingKeepsTheListAndSpinsInTheHeader()
{
    StateHarness h;
    // The 100 ms give the checks right after show() a listing that is still running.
    fillProject(h, 100ms);
    ServiceAccountManagerView view(h.state);
    // Without a name, findChild() returns the first spinner it meets in the widget tree, which
    // this test takes to be the header's. Another spinner placed ahead of it would be picked up
    // instead.
    auto *headerSpinner = view.findChild<Spinner *>();
    view.show();

    // Nothing saved: the whole area says it is loading.
    QVERIFY(loadingAccounts(view));
    QCOMPARE(view.content(), Content::loading);
    QVERIFY(headerSpinner->isVisible());
    QTRY_VERIFY(!loadingAccounts(view));
    QVERIFY(!headerSpinner->isVisible());

    // Something saved: the list stays and only the header spinner shows the load.
    h.serviceAccounts.add({saved, QStringLiteral("p1"), std::nullopt});
    auto *projectPicker = child<QComboBox>(view, "projectPicker");
    // Leaving p1 and coming back starts a second listing, now with an account saved for it.
    projectPicker->setCurrentIndex(0);
    projectPicker->setCurrentIndex(projectPicker->findData("p1"));
    QVERIFY(loadingAccounts(view));
    QCOMPARE(view.content(), Content::list);
    QVERIFY(headerSpinner->isVisible());
    QCOMPARE(emails(view.rows("Saved")), QStringList{saved});
    // Lets the second listing finish before the view and the harness are destroyed.
    QTRY_VERIFY(!loadingAccounts(view));
}

void tst_ServiceAccountManagerView::choosingNoProjectStartsNothing()
{
    StateHarness h;
    fillProject(h);
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));
    // The commands run so far, from the reload and the first listing. The count must be the same
    // after the prompt is chosen.
    const int listings = int(h.executor.executed.size());

    auto *projectPicker = child<QComboBox>(view, "projectPicker");
    projectPicker->setCurrentIndex(0);
    // The prompt carries no project id, which is how the picker expresses that none is chosen.
    QCOMPARE(child<QComboBox>(view, "projectPicker")->currentData().toString(), QString());
    QCOMPARE(view.content(), Content::selectProject);
    QCOMPARE(h.executor.executed.size(), listings);

    // Back to p1: listed again.
    projectPicker->setCurrentIndex(projectPicker->findData("p1"));
    // One listing from the first show and one from coming back. The second is counted without
    // waiting, so it starts as the selection changes.
    QCOMPARE(h.executor.count(GCloudCommand::listServiceAccounts("p1")), 2);
    QTRY_VERIFY(!loadingAccounts(view));
}

void tst_ServiceAccountManagerView::onlyTheLatestListingCounts()
{
    StateHarness h;
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"p1", "One"}, {"p2", "Two"}})));
    const QString other = QStringLiteral("other@p2.iam.gserviceaccount.com");
    // p1's listing is slow, p2's is quick: p1's answer arrives last.
    h.executor.answer(
        GCloudCommand::listServiceAccounts("p1"),
        {.outcome = GCloudResult{0, serviceAccountListJson({{alice, ""}}), {}}, .delay = 150ms});
    h.executor.answer(
        GCloudCommand::listServiceAccounts("p2"),
        {.outcome = GCloudResult{0, serviceAccountListJson({{other, ""}}), {}}, .delay = 30ms});
    awaitTask(h.state.reload());
    ServiceAccountManagerView view(h.state);
    view.show();

    auto *projectPicker = child<QComboBox>(view, "projectPicker");
    // The two selections follow each other without a turn of the event loop, so p1's listing is
    // still under way when p2's starts. p2 answers after 30 ms and p1 after 150 ms.
    projectPicker->setCurrentIndex(projectPicker->findData("p1"));
    projectPicker->setCurrentIndex(projectPicker->findData("p2"));
    QTRY_COMPARE(emails(view.rows("Discovered from GCP")), QStringList{other});
    // The spinner follows the latest listing only: it is already hidden while p1's older one may
    // still be running.
    QVERIFY(!loadingAccounts(view));
    // Waits until p1's listing has ended as well. Without this the next check could pass simply
    // because the late answer had not arrived yet.
    QTRY_COMPARE(h.executor.running, 0);
    // p1's late answer changed nothing: p2 still shows its own account.
    QCOMPARE(emails(view.rows("Discovered from GCP")), QStringList{other});
    QVERIFY(!loadingAccounts(view));

    // While another project is being listed, the last project's accounts are not offered.
    projectPicker->setCurrentIndex(projectPicker->findData("p1"));
    // p1 has nothing saved, so its loading state takes the whole area and p2's row is gone at
    // once.
    QCOMPARE(view.content(), Content::loading);
    QTRY_COMPARE(emails(view.rows("Discovered from GCP")), QStringList{alice});
}

void tst_ServiceAccountManagerView::addStoresTheTextsAsTyped()
{
    StateHarness h;
    fillProject(h);
    ServiceAccountManagerView view(h.state);
    view.show();

    auto *addButton = child<QPushButton>(view, "addButton");
    // p1 is selected by now, so here it is the empty address that disables the button.
    QVERIFY(!addButton->isEnabled());
    auto *emailField = child<QLineEdit>(view, "emailField");
    // The leading space must survive into the saved record, as neither field is trimmed.
    QTest::keyClicks(emailField, QStringLiteral(" spaced@x.com"));
    // A label of three spaces counts as a label and is stored as such. The second account leaves
    // the field empty and is stored with std::nullopt.
    QTest::keyClicks(child<QLineEdit>(view, "labelField"), QStringLiteral("   "));
    QVERIFY(addButton->isEnabled());
    QTest::mouseClick(addButton, Qt::LeftButton);
    // Both fields are emptied after adding. Otherwise the next address would be typed onto the end
    // of the first.
    QCOMPARE(emailField->text(), QString());
    QCOMPARE(child<QLineEdit>(view, "labelField")->text(), QString());

    QTest::keyClicks(emailField, QStringLiteral("plain@x.com"));
    // Return in the address field adds the account just as the button does.
    QTest::keyClick(emailField, Qt::Key_Return);

    QCOMPARE(h.serviceAccounts.serviceAccounts("p1"),
             (QList<ServiceAccount>{{" spaced@x.com", "p1", QStringLiteral("   ")},
                                    {"plain@x.com", "p1", std::nullopt}}));
    // The listing started by the first show ends before the scripted gcloud goes.
    QTRY_COMPARE(h.executor.running, 0);
}

void tst_ServiceAccountManagerView::impersonateUsesTheModeOfThePress_data()
{
    // The index of the segment to click, or -1 to click none and so test the mode the view starts
    // with.
    QTest::addColumn<int>("modeIndex");
    QTest::addColumn<QList<GCloudCommand>>("commands");
    QTest::newRow("ADC Only (the default)")
        << -1 << QList<GCloudCommand>{GCloudCommand::adcLoginWithImpersonation(alice)};
    QTest::newRow("CLI Only") << 1 << QList<GCloudCommand>{GCloudCommand::setImpersonation(alice)};
    // The order matters, since the commands are compared as a list: the gcloud setting comes
    // first, then the login for the application default credentials.
    QTest::newRow("Both") << 2
                          << QList<GCloudCommand>{GCloudCommand::setImpersonation(alice),
                                                  GCloudCommand::adcLoginWithImpersonation(alice)};
}

void tst_ServiceAccountManagerView::impersonateUsesTheModeOfThePress()
{
    QFETCH(int, modeIndex);
    QFETCH(QList<GCloudCommand>, commands);
    StateHarness h;
    fillProject(h);
    // Each command takes 50 ms, which leaves time to change the mode and find the progress text
    // while the impersonation is running.
    for (const GCloudCommand &command : commands)
        h.executor.answer(command, {.delay = 50ms});
    ServiceAccountManagerView view(h.state);
    view.show();
    QTRY_VERIFY(!loadingAccounts(view));

    SegmentedControl *modes = child<SegmentedControl>(view, "modePicker");
    QCOMPARE(modes->count(), 3);
    QCOMPARE(modes->segment(0)->text(), QStringLiteral("ADC Only"));
    QCOMPARE(modes->segment(1)->text(), QStringLiteral("CLI Only"));
    QCOMPARE(modes->segment(2)->text(), QStringLiteral("Both"));
    // Checked before any click, so the -1 row really runs with the default.
    QCOMPARE(view.selectedMode(), ImpersonationMode::adcOnly);
    if (modeIndex >= 0)
        QTest::mouseClick(modes->segment(modeIndex), Qt::LeftButton);

    // Leaves out the project and account listings that ran earlier, so that mid(before) holds only
    // what the click started.
    const qsizetype before = h.executor.executed.size();
    QTest::mouseClick(button(row(view, "Discovered from GCP", alice), "Impersonate " + alice),
                      Qt::LeftButton);
    // A later change of mode does not change the impersonation under way.
    QTest::mouseClick(modes->segment(modeIndex == 1 ? 0 : 1), Qt::LeftButton);
    QLabel *progress = nullptr;
    // The label is looked up by the start of its text, so whatever follows the address is left
    // open. The pointer stays null if there is no such label, and the check below then fails.
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text().startsWith("Impersonating " + alice))
            progress = label;
    }
    QVERIFY(progress && progress->isVisible());

    // The progress text stays until the last command has ended, so with "Both" it covers the two
    // of them.
    QTRY_VERIFY(!progress->isVisible());
    // An exact comparison: a command left out, run twice, or added by the later change of mode
    // would fail it.
    QCOMPARE(h.executor.executed.mid(before), commands);
}

QTEST_MAIN(tst_ServiceAccountManagerView)
#include "tst_ServiceAccountManagerView.moc"
