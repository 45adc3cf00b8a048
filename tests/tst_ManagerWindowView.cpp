// The manager window's content: the five tabs, the settings form writing
// through the real SettingsStore to a temporary preferences file, Launch at
// Login as an XDG autostart entry in a temporary configuration directory,
// the About page, the error banner, and a screenshot of every tab.
#include "support/AwaitTask.h"
#include "support/FakeConfigReader.h"
#include "support/FakeFileWatcher.h"
#include "support/FakeStores.h"
#include "support/ManualClock.h"
#include "support/ScriptedExecutor.h"
#include "support/StateHarness.h"
#include "support/TempPreferences.h"
#include "support/ViewFixtures.h"

#include "Desktop/LaunchAtLogin.h"
#include "Desktop/LaunchingAtLogin.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/ConfigurationEditorList.h"
#include "TarnwickUI/ConfigurationEditorView.h"
#include "TarnwickUI/ContextRulesEditor.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ManagerWindowView.h"
#include "TarnwickUI/ServiceAccountManagerView.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using ViewFixtures::child;
using ViewFixtures::shownBanner;
using namespace std::chrono_literals;

namespace {

// A state object whose settings and saved service accounts are the real
// stores on a temporary preferences file; everything else is a fake.
struct WindowHarness {
    // The order of the members matters: the preferences come from the file, the stores from the
    // preferences and the state from the stores. Destruction runs the other way, so nothing
    // outlives what it was built on.
    TempPreferences file;
    std::unique_ptr<Preferences> preferences = file.open();
    SettingsStore settings{*preferences};
    ServiceAccountStore serviceAccounts{*preferences};
    ScriptedExecutor executor;
    FakeConfigReader reader;
    FakeFileWatcher watcher;
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    ManualClock clock;
    // The settings and service accounts passed here are the ones declared above, so a test can
    // change a store directly and watch the window, or use the window and read the store.
    AuthStateManager state{executor, reader,          &watcher, favorites,
                           recents,  serviceAccounts, settings, clock};
    // The real implementation, which writes into the folders init() names in the environment, so a
    // harness must not be built before init() has run.
    LaunchAtLogin launchAtLogin;

    // What the next start of the application reads from the file.
    std::unique_ptr<SettingsStore> settingsAfterRestart()
    {
        // Opens the file a second time, so what is read comes from disk and not from the running
        // store's memory. Each call replaces the Preferences that the store of the call before was
        // built on, so use one result at a time.
        m_reopened = file.open();
        return std::make_unique<SettingsStore>(*m_reopened);
    }

private:
    std::unique_ptr<Preferences> m_reopened;
};

// Both accounts belong to shop-prod, the project of the active configuration, which is also the
// one whose accounts are listed below.
const QString robot = QStringLiteral("deploy@shop-prod.iam.gserviceaccount.com");
const QString ci = QStringLiteral("ci@shop-prod.iam.gserviceaccount.com");

// A context worth a picture: three configurations, projects, a saved and two
// listed service accounts, ADC with a quota project.
void fillRichContext(WindowHarness &h)
{
    h.reader.activeName = QStringLiteral("default");
    h.reader.configurations[QStringLiteral("default")] = {
        QStringLiteral("shop-prod"), QStringLiteral("dana@example.com"),
        QStringLiteral("europe-west1"), std::nullopt, std::nullopt};
    h.reader.configurations[QStringLiteral("staging")] = {QStringLiteral("shop-staging"),
                                                          QStringLiteral("dana@example.com"),
                                                          std::nullopt, std::nullopt, std::nullopt};
    // A configuration with nothing set, so the views also have to show one without project and
    // account.
    h.reader.configurations[QStringLiteral("sandbox")] = {};
    h.reader.authenticatedAccounts = {QStringLiteral("dana@example.com")};
    h.reader.adcState = {ADCType::userCredentials, QStringLiteral("shop-billing"), std::nullopt,
                         true};
    // The answers are scripted before reload() and before any window exists, so they are ready
    // whenever the state asks for its lists.
    h.executor.answer(GCloudCommand::listProjects(),
                      ScriptedExecutor::success(projectListJson({{"shop-prod", "Shop"},
                                                                 {"shop-staging", "Shop Staging"},
                                                                 {"analytics-7", "Analytics"}})));
    h.executor.answer(GCloudCommand::listServiceAccounts(QStringLiteral("shop-prod")),
                      ScriptedExecutor::success(serviceAccountListJson(
                          {{robot, "Deployer"},
                           {ci, "CI pipeline"},
                           {QStringLiteral("1234-compute@developer.gserviceaccount.com"),
                            "Compute Engine default service account"}})));
    // This account is also in the listing above, so it is both saved and listed.
    // screenshotsOfEveryTab() waits until the "Saved" rows are not empty and would time out
    // without it.
    h.serviceAccounts.add({robot, QStringLiteral("shop-prod"), QStringLiteral("Deployer")});
    // Comes last, so that the state picks up everything prepared above.
    awaitTask(h.state.reload());
}

// A desktop without an autostart mechanism: nothing to write or ask.
class NoAutostart : public LaunchingAtLogin {
public:
    // This answer has to be enough for the window to leave setEnabled() alone and go by the stored
    // flag.
    bool isSupported() const override { return false; }
    bool isEnabled() const override { return false; }
    std::expected<void, AppError> setEnabled(bool) override
    {
        // Counted although the call reports success, since a call that should not have been made
        // would otherwise go unnoticed.
        ++calls;
        return {};
    }
    int calls = 0;
};

// On the box itself: the row is wider than the box and its text.
void clickToggle(QCheckBox *toggle)
{
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
}

template <typename Widget> Widget *named(QWidget *root, const QString &accessibleName)
{
    for (Widget *widget : root->findChildren<Widget *>()) {
        if (widget->accessibleName() == accessibleName)
            return widget;
    }
    return nullptr;
}

} // namespace

// Every test builds its own WindowHarness and its own windows, so settings, state and scripted
// answers start fresh. Shared between tests are the environment that init() sets, the list of
// opened addresses, and the colour scheme, which the screenshot test puts back.
class tst_ManagerWindowView : public QObject {
    Q_OBJECT
public slots:
    // Stands in for the desktop's browser.
    void openInBrowser(const QUrl &url) { m_opened.append(url); }

private slots:
    void init();
    void cleanup();

    void fiveTabsInOrderOpeningOnTheFirst();
    void windowCannotShrinkBelowItsMinimum();
    void settingsShowTheStore();
    void pickerAndStepperWriteThrough();
    void storedIntervalOutsideTheRangeShowsAtTheBound();
    void labelTemplateAndNotificationTogglesWriteThrough();
    void gcloudPathFieldConvertsEmptyToNone();
    void relativeGcloudPathIsRefusedWithItsReason();
    void clipboardClearingStepperWritesThroughAndSaysKeepAtZero();
    void launchAtLoginWritesAndRemovesTheAutostartEntry();
    void launchAtLoginShowsTheEntryNotTheFlag();
    void launchAtLoginFailureIsOneLineAndTheToggleTellsTheTruth();
    void withoutAutostartTheToggleOnlyStoresTheFlag();
    void aboutPageNamesThisPlatformAndLinksTheWebSite();
    void failuresOfEveryTabReachTheBanner();
    void everyControlHasAnAccessibleName();
    void everyListBoxIsLabelledForAScreenReader();
    void screenshotsOfEveryTab();

private:
    // Holds the folders behind the three XDG variables; replaced before each test and deleted
    // after it.
    std::unique_ptr<QTemporaryDir> m_xdg;
    // Filled by openInBrowser(). It is not emptied between tests, and the About page test expects
    // exactly one address in it, so a second test that opens links would have to clear it.
    QList<QUrl> m_opened;
};

void tst_ManagerWindowView::init()
{
    // Never the user's own autostart folder or installed files.
    m_xdg = std::make_unique<QTemporaryDir>();
    QVERIFY(m_xdg->isValid());
    // The folders are only named here, not created. The test that needs the configuration folder
    // beforehand makes it itself.
    qputenv("XDG_CONFIG_HOME", m_xdg->filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", m_xdg->filePath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", m_xdg->filePath("system").toUtf8());
}

void tst_ManagerWindowView::cleanup()
{
    m_xdg.reset();
}

void tst_ManagerWindowView::fiveTabsInOrderOpeningOnTheFirst()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    QTabWidget *tabs = child<QTabWidget>(view, "tabs");
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) {
        titles.append(tabs->tabText(i));
        QVERIFY2(!tabs->tabIcon(i).isNull(), qPrintable(tabs->tabText(i)));
        // A page's accessible name must equal its tab's title, so that a screen reader announces
        // the same word that is seen.
        QCOMPARE(tabs->widget(i)->accessibleName(), tabs->tabText(i));
    }
    // Other tests reach the pages by number, 3 for Settings and 4 for About, and the screenshot
    // files are named in this order, so moving a tab means changing those places too.
    QCOMPARE(titles,
             (QStringList{"Configurations", "Service Accounts", "ADC", "Settings", "About"}));
    QCOMPARE(tabs->currentIndex(), 0);
    // The same holds for the types: later tests cast pages 0 and 1 to these two views and use the
    // result directly.
    QVERIFY(qobject_cast<ConfigurationEditorView *>(tabs->widget(0)));
    QVERIFY(qobject_cast<ServiceAccountManagerView *>(tabs->widget(1)));
}

void tst_ManagerWindowView::windowCannotShrinkBelowItsMinimum()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    // Starts above the minimum, so that the second resize really tries to shrink a window that is
    // on screen.
    view.resize(600, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.resize(200, 100);
    // Asked for 200 by 100, the window must stop at 550 by 400.
    QCOMPARE(view.size(), QSize(550, 400));
    QCOMPARE(view.minimumSize(), QSize(550, 400));
}

void tst_ManagerWindowView::settingsShowTheStore()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);

    QCheckBox *toggle = child<QCheckBox>(view, "launchAtLoginToggle");
    QCOMPARE(toggle->text(), QStringLiteral("Launch at Login"));
    // The file is new and the autostart folder empty, so neither the flag nor an entry could tick
    // the box.
    QVERIFY(!toggle->isChecked());

    QComboBox *picker = child<QComboBox>(view, "menubarDisplayPicker");
    QCOMPARE(picker->accessibleName(), QStringLiteral("Panel label"));
    QStringList choices;
    for (int i = 0; i < picker->count(); ++i)
        choices.append(picker->itemText(i));
    // The order counts as well as the wording: the template test finds "Custom template" by its
    // position.
    QCOMPARE(choices, (QStringList{"Icon only", "Icon + Project", "Icon + Project + Account",
                                   "Icon + Configuration", "Icon + Configuration + Project",
                                   "Custom template"}));
    QCOMPARE(picker->currentText(), QStringLiteral("Icon + Project"));

    // text() of a spin box includes its prefix and suffix, so this checks the whole sentence the
    // user reads, with the default of 5.
    QCOMPARE(child<QSpinBox>(view, "refreshIntervalStepper")->text(),
             QStringLiteral("Refresh interval: 5 min"));
    QCOMPARE(child<QLineEdit>(view, "gcloudPathField")->text(), QString());
    QCOMPARE(child<QLineEdit>(view, "gcloudPathField")->placeholderText(),
             QStringLiteral("gcloud path (auto-detected if empty)"));
    // The note is looked for by its text among all labels of the window, so a changed wording
    // fails here.
    bool noteShown = false;
    for (QLabel *label : view.findChildren<QLabel *>())
        noteShown = noteShown || label->text() == "Leave empty to auto-detect. Common locations "
                                                  "are searched automatically.";
    QVERIFY(noteShown);
    // Opening the window writes nothing.
    QVERIFY(!QFile::exists(h.file.filePath()));
}

void tst_ManagerWindowView::pickerAndStepperWriteThrough()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    // The Settings page is brought to the front and the window shown, as the controls are then
    // worked with simulated keys.
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();

    child<QComboBox>(view, "menubarDisplayPicker")->setCurrentIndex(0);
    // Read from the file straight after the choice: there is no save button, each change is
    // written when it is made. The stored text carries its type in front of the value.
    QCOMPARE(h.file.storedText(SettingsStore::displayFormatKey),
             QStringLiteral("string:icon_only"));
    QCOMPARE(h.settings.menubarDisplayFormat(), MenubarDisplayFormat::iconOnly);

    QSpinBox *stepper = child<QSpinBox>(view, "refreshIntervalStepper");
    // Below the range, so the box takes its lowest value, 1, and the Down key cannot go further.
    stepper->setValue(0);
    QCOMPARE(stepper->value(), 1);
    QCOMPARE(stepper->text(), QStringLiteral("Refresh interval: 1 min"));
    QTest::keyClick(stepper, Qt::Key_Down);
    QCOMPARE(stepper->value(), 1);
    // From 59 the first Up gives 60 and the second changes nothing, which shows the upper bound.
    stepper->setValue(59);
    QTest::keyClick(stepper, Qt::Key_Up);
    QTest::keyClick(stepper, Qt::Key_Up);
    QCOMPARE(stepper->text(), QStringLiteral("Refresh interval: 60 min"));

    auto *timeLimit = view.findChild<QSpinBox *>(QStringLiteral("gcloudTimeLimit"));
    QVERIFY(timeLimit);
    QCOMPARE(timeLimit->text(), QStringLiteral("Network time limit: 60 s"));
    // One step is 10 seconds, so 60 becomes 70; the 5 set next is below the range and becomes 10.
    QTest::keyClick(timeLimit, Qt::Key_Up);
    QCOMPARE(timeLimit->text(), QStringLiteral("Network time limit: 70 s"));
    timeLimit->setValue(5);
    QCOMPARE(timeLimit->value(), 10);

    // The last values shown, 60 and 10, must be the stored ones: what reaches the file is the
    // value after the bounds are applied, not the 5 that was asked for.
    const auto restarted = h.settingsAfterRestart();
    QCOMPARE(restarted->menubarDisplayFormat(), MenubarDisplayFormat::iconOnly);
    QCOMPARE(restarted->refreshIntervalMinutes(), 60);
    QCOMPARE(restarted->gcloudTimeLimitSeconds(), 10);
}

void tst_ManagerWindowView::labelTemplateAndNotificationTogglesWriteThrough()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();

    // The template is used with "Custom template" only.
    auto *field = child<QLineEdit>(view, "labelTemplateField");
    // The format starts as "Icon + Project", which has no use for a template.
    QVERIFY(!field->isEnabled());
    auto *picker = child<QComboBox>(view, "menubarDisplayPicker");
    // The position in allCases() is taken as the position in the picker, so the picker has to list
    // the formats in that same order.
    picker->setCurrentIndex(
        int(MenubarDisplayFormats::allCases().indexOf(MenubarDisplayFormat::custom)));
    QVERIFY(field->isEnabled());
    QCOMPARE(field->text(), QStringLiteral("{configuration}:{project}"));
    auto *note = child<QLabel>(view, "labelTemplateNote");
    QVERIFY(note->text().contains(QStringLiteral("{rule}")));

    field->selectAll();
    // The second field is misspelt on purpose. The text is still stored as typed, and the note
    // below says why it cannot be used.
    QTest::keyClicks(field, QStringLiteral("[{rule}] {projcet}"));
    QCOMPARE(h.settings.labelTemplate(), QStringLiteral("[{rule}] {projcet}"));
    QVERIFY2(note->text().startsWith(QStringLiteral("This template cannot be used (unknown field "
                                                    "'{projcet}'")),
             qPrintable(note->text()));
    // Four backspaces turn "{projcet}" into "{proj", and the next keys complete it to "{project}".
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("ect}"));
    QCOMPARE(h.settings.labelTemplate(), QStringLiteral("[{rule}] {project}"));
    QVERIFY2(note->text().startsWith(QStringLiteral("Fields: ")), qPrintable(note->text()));
    // Emptied, the field means the default again.
    field->clear();
    // clear() changes the text without the textEdited() signal. Typing a letter and deleting it
    // reaches the empty field the way a user would.
    QTest::keyClicks(field, QStringLiteral("x"));
    QTest::keyClick(field, Qt::Key_Backspace);
    // What is read back is the default template, not an empty text, so the label cannot end up
    // blank this way.
    QCOMPARE(h.settings.labelTemplate(), QStringLiteral("{configuration}:{project}"));

    for (const auto &[name, kind] : {
             std::pair{"notifyRefreshFailedToggle", NotificationKind::refreshFailed},
             std::pair{"notifyGuardedContextToggle", NotificationKind::guardedContextEntered},
             std::pair{"notifySignInToggle", NotificationKind::signInCompleted},
         }) {
        // Each toggle starts ticked, so the notifications are on until someone turns them off.
        auto *toggle = child<QCheckBox>(view, QString::fromLatin1(name));
        QVERIFY(toggle->isChecked());
        // setChecked() sends toggled() but not clicked(), so the view has to react to the change
        // of state and not to the mouse alone.
        toggle->setChecked(false);
        QVERIFY(!h.settings.notifies(kind));
        // Asked of the file as well, through a store opened anew, so a change held only in memory
        // would fail.
        QVERIFY(!h.settingsAfterRestart()->notifies(kind));
    }
}

void tst_ManagerWindowView::storedIntervalOutsideTheRangeShowsAtTheBound()
{
    WindowHarness h;
    // Only an outside edit gets 90 into the file; the store keeps what it is given.
    h.settings.setRefreshIntervalMinutes(90);
    ManagerWindowView view(h.state, h.launchAtLogin);
    // The spin box cuts the stored 90 down to its highest value, 60.
    QCOMPARE(child<QSpinBox>(view, "refreshIntervalStepper")->text(),
             QStringLiteral("Refresh interval: 60 min"));
    // Showing the cut value must not write it back: opening the window leaves the running store at
    // 90. A store opened anew does give 60, so the range also applies when the file is read.
    QCOMPARE(h.settings.refreshIntervalMinutes(), 90);
    QCOMPARE(h.settingsAfterRestart()->refreshIntervalMinutes(), 60);
}

void tst_ManagerWindowView::gcloudPathFieldConvertsEmptyToNone()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    QLineEdit *field = child<QLineEdit>(view, "gcloudPathField");

    // The keys arrive one by one, and as the first is "/", each partial text along the way is
    // already a full path and not refused.
    QTest::keyClicks(field, QStringLiteral("/opt/google-cloud-sdk/bin/gcloud"));
    QCOMPARE(h.file.storedText(SettingsStore::gcloudPathKey),
             QStringLiteral("string:/opt/google-cloud-sdk/bin/gcloud"));

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    // The key has to be gone from the file, not stored as an empty text, so that an emptied field
    // means auto-detection again.
    QVERIFY(!h.file.contains(SettingsStore::gcloudPathKey));
    QCOMPARE(h.settings.gcloudPathOverride(), std::nullopt);

    // Not trimmed: a trailing space is part of the path.
    QTest::keyClicks(field, QStringLiteral("/usr/bin/gcloud "));
    // The space at the end must survive both the field and the file.
    QCOMPARE(h.settingsAfterRestart()->gcloudPathOverride(), QStringLiteral("/usr/bin/gcloud "));

    // A new window shows what is stored.
    ManagerWindowView again(h.state, h.launchAtLogin);
    QCOMPARE(child<QLineEdit>(again, "gcloudPathField")->text(),
             QStringLiteral("/usr/bin/gcloud "));
}

void tst_ManagerWindowView::relativeGcloudPathIsRefusedWithItsReason()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    QLineEdit *field = child<QLineEdit>(view, "gcloudPathField");
    auto *reason = child<QLabel>(view, "gcloudPathError");
    // The window is shown with this page in front, so not visible here means that the label itself
    // is hidden.
    QVERIFY(!reason->isVisible());
    const QString why = QStringLiteral("The gcloud path must be a full path, starting with \"/\".");

    // One space, or a name to be found in whatever folder Corvel started in.
    QTest::keyClick(field, Qt::Key_Space);
    // A single space is neither empty nor a full path, so it is refused and not taken as a cleared
    // field.
    QVERIFY(reason->isVisible());
    QCOMPARE(reason->text(), why);
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!reason->isVisible());
    QTest::keyClicks(field, QStringLiteral("bin/gcloud"));
    QVERIFY(reason->isVisible());
    // The refused text stays in the field for the user to correct, while the file and the store
    // keep having no path.
    QCOMPARE(field->text(), QStringLiteral("bin/gcloud"));
    QVERIFY(!h.file.contains(SettingsStore::gcloudPathKey));
    QCOMPARE(h.settings.gcloudPathOverride(), std::nullopt);

    // Made absolute, it is stored and the reason goes.
    field->setCursorPosition(0);
    // Typed at the front, the slash turns "bin/gcloud" into "/bin/gcloud", which is then stored
    // without any further step.
    QTest::keyClick(field, Qt::Key_Slash);
    QVERIFY(!reason->isVisible());
    QCOMPARE(h.settingsAfterRestart()->gcloudPathOverride(), QStringLiteral("/bin/gcloud"));

    // A relative path edited into the file by hand (unused, see the
    // resolver) is shown with the reason after the next start.
    h.file.writeRaw(SettingsStore::gcloudPathKey, QStringLiteral("string:gcloud"));
    const auto restarted = h.settingsAfterRestart();
    // A second state on the reopened settings, sharing the harness's fakes. The declaration order
    // matters: the window goes first, then this state, then the settings both were built on.
    AuthStateManager restartedState{h.executor, h.reader,          &h.watcher, h.favorites,
                                    h.recents,  h.serviceAccounts, *restarted, h.clock};
    ManagerWindowView afterRestart(restartedState, h.launchAtLogin);
    QCOMPARE(child<QLineEdit>(afterRestart, "gcloudPathField")->text(), QStringLiteral("gcloud"));
    const auto *shown = child<QLabel>(afterRestart, "gcloudPathError");
    // This window is not shown, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    QVERIFY(!shown->isHidden());
    QCOMPARE(shown->text(), why);
}

void tst_ManagerWindowView::clipboardClearingStepperWritesThroughAndSaysKeepAtZero()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    auto *stepper = child<QSpinBox>(view, "clipboardClearStepper");
    QCOMPARE(stepper->text(), QStringLiteral("Clear copied token after: 30 s"));

    stepper->setValue(0);
    // At 0 the box replaces its whole text, prefix and suffix included, because 0 stands for not
    // clearing at all.
    QCOMPARE(stepper->text(), QStringLiteral("Keep copied token on the clipboard"));
    QCOMPARE(h.settingsAfterRestart()->clipboardClearSeconds(), 0);
    // One step is 5 seconds, so the first Up from 0 leads back to the ordinary text with 5.
    QTest::keyClick(stepper, Qt::Key_Up);
    QCOMPARE(stepper->text(), QStringLiteral("Clear copied token after: 5 s"));
    // Above the range, so 10000 becomes 600, and the value after the cut is the one stored.
    stepper->setValue(10000);
    QCOMPARE(stepper->value(), 600);
    QCOMPARE(h.settingsAfterRestart()->clipboardClearSeconds(), 600);

    // A change made elsewhere shows at once.
    h.settings.setClipboardClearSeconds(45);
    // The window was open before the store changed, so it has to follow the store and not just
    // read it when it is built.
    QCOMPARE(stepper->text(), QStringLiteral("Clear copied token after: 45 s"));
}

void tst_ManagerWindowView::launchAtLoginWritesAndRemovesTheAutostartEntry()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    // The path is spelt out and compared with entryPath(), so the file checks below look at the
    // very file the program writes.
    const QString entry = m_xdg->filePath("config/autostart/com.tarnwick.Corvel.desktop");
    QCOMPARE(LaunchAtLogin::entryPath(), entry);

    auto *launchAtLoginToggle = child<QCheckBox>(view, "launchAtLoginToggle");
    clickToggle(launchAtLoginToggle);
    // One click has three effects to check: the box is ticked, the entry exists and the flag is
    // stored. The error line must stay hidden.
    QVERIFY(launchAtLoginToggle->isChecked());
    QVERIFY(QFile::exists(entry));
    QVERIFY(h.settingsAfterRestart()->launchAtLogin());
    QVERIFY(child<QLabel>(view, "settingsErrorLine")->isHidden());

    // The second click must undo both the entry and the flag, not just one of them.
    clickToggle(launchAtLoginToggle);
    QVERIFY(!launchAtLoginToggle->isChecked());
    QVERIFY(!QFile::exists(entry));
    QVERIFY(!h.settingsAfterRestart()->launchAtLogin());
}

void tst_ManagerWindowView::launchAtLoginShowsTheEntryNotTheFlag()
{
    WindowHarness h;
    // The entry made elsewhere (another session, a desktop tool); the flag says no.
    QVERIFY(h.launchAtLogin.setEnabled(true).has_value());
    // setEnabled() writes the entry without touching the stored flag, so the two can disagree, and
    // here they do.
    QVERIFY(!h.settings.launchAtLogin());
    ManagerWindowView withEntry(h.state, h.launchAtLogin);
    QVERIFY(child<QCheckBox>(withEntry, "launchAtLoginToggle")->isChecked());

    // And the other way round.
    QVERIFY(h.launchAtLogin.setEnabled(false).has_value());
    h.settings.setLaunchAtLogin(true);
    ManagerWindowView withoutEntry(h.state, h.launchAtLogin);
    // The flag says yes but no entry exists, so nothing would start at login; the box has to show
    // that.
    QVERIFY(!child<QCheckBox>(withoutEntry, "launchAtLoginToggle")->isChecked());
}

void tst_ManagerWindowView::launchAtLoginFailureIsOneLineAndTheToggleTellsTheTruth()
{
    WindowHarness h;
    // A file where the autostart folder should be.
    QDir().mkpath(m_xdg->filePath("config"));
    // An empty plain file with the folder's name is enough: the folder cannot be created while it
    // is there.
    QFile blocker(m_xdg->filePath("config/autostart"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    clickToggle(child<QCheckBox>(view, "launchAtLoginToggle"));

    // The click would have ticked the box, but no entry came of it, so the box must go back to
    // unticked.
    QVERIFY(!child<QCheckBox>(view, "launchAtLoginToggle")->isChecked());
    QVERIFY(child<QLabel>(view, "settingsErrorLine")->isVisible());
    const QString message = child<QLabel>(view, "settingsErrorLine")->text();
    // Both the start and the single line are checked, as the message has to fit the one error line
    // of the page.
    QVERIFY2(message.startsWith("Could not create the folder ") && !message.contains('\n'),
             qPrintable(message));
    // The flag must not be stored either, or it would claim a setting that was not carried out.
    QVERIFY(!h.settingsAfterRestart()->launchAtLogin());
}

void tst_ManagerWindowView::withoutAutostartTheToggleOnlyStoresTheFlag()
{
    WindowHarness h;
    NoAutostart none;
    // Set before the window is built, so that the ticked box below can only come from the flag, as
    // NoAutostart reports not enabled.
    h.settings.setLaunchAtLogin(true);
    ManagerWindowView view(h.state, none);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(3);
    view.show();
    auto *toggle = child<QCheckBox>(view, "launchAtLoginToggle");
    QVERIFY(toggle->isChecked());

    clickToggle(toggle);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!h.settingsAfterRestart()->launchAtLogin());
    QVERIFY(child<QLabel>(view, "settingsErrorLine")->isHidden());
    // The flag changed while the mechanism was left alone; the missing error line by itself would
    // not show that, since NoAutostart reports success.
    QCOMPARE(none.calls, 0);
    QVERIFY(!QFile::exists(LaunchAtLogin::entryPath()));
}

void tst_ManagerWindowView::aboutPageNamesThisPlatformAndLinksTheWebSite()
{
    WindowHarness h;
    ManagerWindowView view(h.state, h.launchAtLogin);
    child<QTabWidget>(view, "tabs")->setCurrentIndex(4);
    view.resize(600, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

#ifdef Q_OS_LINUX
    // The wording is fixed for Linux only; the check further down, that the page shows the
    // tagline, holds on every platform.
    QCOMPARE(ManagerWindowView::tagline(),
             QStringLiteral("Google Cloud authentication manager for Linux"));
#endif
    QWidget *about = child<QTabWidget>(view, "tabs")->widget(4);
    QStringList texts;
    for (QLabel *label : about->findChildren<QLabel *>())
        texts.append(label->text());
    QVERIFY2(texts.contains("Corvel"), qPrintable(texts.join(" | ")));
    QVERIFY(texts.contains(ManagerWindowView::tagline()));

    const QUrl site(QStringLiteral(CORVEL_WEBSITE_URL));
    QCOMPARE(ManagerWindowView::websiteUrl(), site);
    QCOMPARE(site.scheme(), QStringLiteral("https"));
    QLabel *link = child<QLabel>(view, "websiteLink");
    QCOMPARE(link->accessibleName(), site.host());
    // The label holds HTML, so the host between ">" and "<" is the text of the link itself and not
    // merely a part of its address.
    QVERIFY(link->text().contains(">" + site.host() + "<"));

    // While this handler is set, Qt passes https addresses to the named slot instead of a browser,
    // which is why openInBrowser() has to be a slot.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // Removed before the comparison, since a failing QCOMPARE would return and leave the handler
    // pointing at this object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(m_opened, QList<QUrl>{site});
}

void tst_ManagerWindowView::failuresOfEveryTabReachTheBanner()
{
    WindowHarness h;
    fillRichContext(h);
    // Makes only the deletion of "staging" fail, with the kind of ERROR line gcloud prints.
    h.executor.answer(GCloudCommand::deleteConfiguration(QStringLiteral("staging")),
                      ScriptedExecutor::exit(1, QStringLiteral("ERROR: (gcloud.config."
                                                               "configurations.delete) denied")));
    ManagerWindowView view(h.state, h.launchAtLogin);
    view.show();
    QVERIFY(!shownBanner(view));

    auto *editor =
        qobject_cast<ConfigurationEditorView *>(child<QTabWidget>(view, "tabs")->widget(0));
    ConfigurationEditorList *list = editor->list();
    const int staging = editor->row(QStringLiteral("staging"));
    // The click goes to the list's viewport at the place deleteRect() gives for that row, as there
    // is no button widget to press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->deleteRect(staging).center());
    editor->findChild<QPushButton *>("confirmDeleteButton")->click();
    // The deletion runs asynchronously, so the banner is waited for.
    QTRY_VERIFY(shownBanner(view));
    QVERIFY(shownBanner(view)->isVisible());
    // gcloud's ERROR line, without its marker.
    QCOMPARE(child<ElidedLabel>(shownBanner(view), "message")->text(),
             QStringLiteral("(gcloud.config.configurations.delete) denied"));
    // This failure must not offer a retry button, only a way to dismiss it.
    QVERIFY(!shownBanner(view)->findChild<SmallButton *>("retryButton"));

    QTest::mouseClick(child<QToolButton>(shownBanner(view), "dismissButton"), Qt::LeftButton);
    // Dismissing has to clear the error in the state and not just hide the banner, which would
    // otherwise no longer match it.
    QCOMPARE(h.state.lastError(), std::nullopt);
    QVERIFY(!shownBanner(view));
}

void tst_ManagerWindowView::everyControlHasAnAccessibleName()
{
    WindowHarness h;
    fillRichContext(h);
    ManagerWindowView view(h.state, h.launchAtLogin);
    view.show();
    auto *accounts =
        qobject_cast<ServiceAccountManagerView *>(child<QTabWidget>(view, "tabs")->widget(1));
    child<QTabWidget>(view, "tabs")->setCurrentIndex(1);
    // While the spinner runs, the account list is still on its way; the buttons of its rows have
    // to exist before they can be checked.
    QTRY_VERIFY(child<Spinner>(accounts, "accountsSpinner")->isHidden());
    // Puts up the banner, so that its controls are among those checked.
    h.state.setLastError(AppError::unknown(QStringLiteral("boom")));

    QStringList unnamed;
    const auto check = [&](QWidget *control) {
        // The parts Qt builds inside a control are named through the control.
        QWidget *parent = control->parentWidget();
        // Leaves out such parts as the scroll buttons of a tab bar and the line edit inside a spin
        // box.
        if (qobject_cast<QTabBar *>(parent) || qobject_cast<QAbstractSpinBox *>(parent))
            return;
        // Names are collected and not checked one at a time, so a failure lists every control
        // without a name, by class and text.
        if (control->accessibleName().isEmpty())
            unnamed.append(QString::fromLatin1(control->metaObject()->className()) + " '" +
                           control->property("text").toString() + "'");
    };
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>())
        check(button);
    for (QLineEdit *field : view.findChildren<QLineEdit *>())
        check(field);
    for (QComboBox *picker : view.findChildren<QComboBox *>())
        check(picker);
    for (QSpinBox *stepper : view.findChildren<QSpinBox *>())
        check(stepper);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

    // Within a tab no two buttons share a name: each says what it acts on
    // (the rows' "Activate", "Delete" and "Impersonate" name theirs).
    QTabWidget *tabs = child<QTabWidget>(view, "tabs");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        QStringList names;
        for (QAbstractButton *button : tabs->widget(tab)->findChildren<QAbstractButton *>()) {
            // isHidden() speaks of the button itself, so buttons on pages behind the current tab
            // still count. Those in a separate window, such as a dialog, are left out, as they are
            // not met together with the page's own.
            if (button->isHidden() || qobject_cast<QTabBar *>(button->parentWidget()) ||
                button->window() != view.window())
                continue;
            QVERIFY2(!names.contains(button->accessibleName()),
                     qPrintable(tabs->tabText(tab) + ": " + button->accessibleName()));
            // The list starts empty for each tab, so the same name may appear on two different
            // pages.
            names.append(button->accessibleName());
        }
    }
}

// Qt on Linux names a list box by its choice ("Red"), as GTK does, and a
// screen reader reads what it is from the label it is labelled by: every
// list box has one, saying what the box's own name says.
void tst_ManagerWindowView::everyListBoxIsLabelledForAScreenReader()
{
    WindowHarness h;
    fillRichContext(h);
    ManagerWindowView view(h.state, h.launchAtLogin);
    view.show();
    const QList<QComboBox *> pickers = view.findChildren<QComboBox *>();
    // Keeps the loop from passing merely because it found few boxes or none.
    QVERIFY(pickers.size() >= 4);
    QStringList unlabelled;
    for (QComboBox *picker : pickers) {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(picker);
        // Asks for the objects that label this box; the first of them gives the name compared
        // below.
        const auto labels = box->relations(QAccessible::Label);
        QString label =
            labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
        // A visible label may end in a colon that the accessible name lacks: "Project:" is
        // compared as "Project". A box without a label gives an empty text and is reported.
        if (label.endsWith(u':'))
            label.chop(1);
        if (label != picker->accessibleName())
            unlabelled.append(picker->accessibleName() + " (labelled '" + label + "')");
    }
    QVERIFY2(unlabelled.isEmpty(), qPrintable(unlabelled.join(", ")));
}

void tst_ManagerWindowView::screenshotsOfEveryTab()
{
    WindowHarness h;
    fillRichContext(h);
    // In the build folder and not a temporary one, so the pictures remain for viewing after the
    // run.
    const QString directory = QStringLiteral(CORVEL_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(directory));
    // Matched to the tabs by position, so there must be a name for every tab, in the tabs' order.
    const QStringList names{"configurations", "service-accounts", "adc", "settings", "about"};

    // Each tab in the dark scheme too (manager-<tab>-dark.png).
    {
        Theme::setScheme(Theme::Scheme::dark);
        // The scheme is shared by the whole process. The guard puts the light one back even when a
        // check returns early, and as it is declared before the window, it does so after the
        // window is gone.
        auto light = qScopeGuard([] { Theme::setScheme(Theme::Scheme::light); });
        ManagerWindowView dark(h.state, h.launchAtLogin);
        dark.resize(600, 450);
        dark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dark));
        auto *tabs = child<QTabWidget>(dark, "tabs");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // The cast gives null for the other pages, so only the service accounts page waits,
            // until its list has arrived and its saved rows are there.
            if (auto *accounts = qobject_cast<ServiceAccountManagerView *>(tabs->widget(i)))
                QTRY_VERIFY(child<Spinner>(accounts, "accountsSpinner")->isHidden() &&
                            !accounts->rows("Saved").isEmpty());
            QCoreApplication::sendPostedEvents(); // the layouts the switch asked for
            QVERIFY(dark.grab().save(directory + "/manager-" + names[i] + "-dark.png"));
        }
    }

    // A new window on the same state, built after the guard has restored the light scheme.
    ManagerWindowView view(h.state, h.launchAtLogin);
    view.resize(600, 450);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *tabs = child<QTabWidget>(view, "tabs");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (auto *accounts = qobject_cast<ServiceAccountManagerView *>(tabs->widget(i)))
            QTRY_VERIFY(child<Spinner>(accounts, "accountsSpinner")->isHidden() &&
                        !accounts->rows("Saved").isEmpty());
        QCoreApplication::sendPostedEvents();
        const QString path = directory + "/manager-" + names[i] + ".png";
        QVERIFY2(view.grab().save(path), qPrintable(path));
        // Reads the saved file back, which shows that it is a whole picture. The size is in device
        // pixels: at a ratio of 2, a window of 600 by 450 gives 1200 by 900.
        QVERIFY(QImage(path).size() == view.size() * view.devicePixelRatio());
    }

    // The settings scrolled down to the context rules, with the suggested one.
    h.settings.setContextRules({ContextRule::suggested()});
    tabs->setCurrentIndex(3);
    // The settings page is itself the scroll area, so its scroll bar can be moved directly.
    auto *settingsPage = qobject_cast<QScrollArea *>(tabs->currentWidget());
    QVERIFY(settingsPage);
    auto *rules = view.findChild<ContextRulesEditor *>();
    // The editor's position is taken within the scrolled content, not the window. Stopping 40
    // pixels short of it keeps a little of what stands above in the picture: an editor at 500
    // scrolls to 460.
    settingsPage->verticalScrollBar()->setValue(rules->mapTo(settingsPage->widget(), QPoint()).y() -
                                                40);
    QCoreApplication::sendPostedEvents();
    QVERIFY(view.grab().save(directory + "/manager-settings-rules.png"));

    // The create sheet over the first tab, with a name typed.
    tabs->setCurrentIndex(0);
    auto *editor = qobject_cast<ConfigurationEditorView *>(tabs->widget(0));
    // The sheet has to open without blocking, as the typing on the next line happens while it is
    // up.
    QTest::mouseClick(child<QPushButton>(editor, "createConfigurationButton"), Qt::LeftButton);
    QTest::keyClicks(child<QLineEdit>(editor, "nameField"), QStringLiteral("analytics"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(child<QDialog>(editor, "createSheet")
                ->grab()
                .save(directory + "/manager-create-sheet.png"));
}

// Unlike the tests without a window, this one needs the full application object that widgets
// depend on.
QTEST_MAIN(tst_ManagerWindowView)
#include "tst_ManagerWindowView.moc"
