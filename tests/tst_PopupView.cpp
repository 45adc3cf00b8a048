// The whole popup: its banner, the footer's refresh with its feedback, the
// loading state, and pictures of it in three states (saved under the build
// directory's "screenshots").
#include "CLI/GCloudConfigReader.h"
#include "Desktop/SecretClipboard.h"
#include "GCloudStateManager/ProjectCache.h"
#include "Models/InertText.h"
#include "TarnwickUI/ADCStatusView.h"
#include "TarnwickUI/AccountSwitcherView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ImpersonationView.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/ProjectListView.h"
#include "TarnwickUI/ProjectRowDelegate.h"
#include "TarnwickUI/ProjectSwitcherView.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"
#include "support/AwaitTask.h"
#include "support/TempGCloudDir.h"
#include "support/ViewFixtures.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using ViewFixtures::child;
using ViewFixtures::projectModel;
using ViewFixtures::shownBanner;
using namespace std::chrono_literals;

namespace {

// One failure shared by several tests: exit code 1 with a network message from gcloud on stderr.
// Some tests set it directly as the last error, others script it as the answer to a command, and
// then compare what the state or the banner reports with this value.
const AppError offline = AppError::commandFailed(
    1, QStringLiteral(
           "ERROR: (gcloud.projects.list) There was a problem refreshing your current auth tokens: "
           "Failed to connect to oauth2.googleapis.com. Check your network connection and try "
           "again."));

// Grabs the widget into a PNG named after the state it shows; reusing a name overwrites the
// earlier picture. A failing QVERIFY in here returns from this helper only: the test is marked as
// failed, but its remaining lines still run.
void saveScreenshot(QWidget &widget, const QString &name)
{
    const QString directory = QStringLiteral(CORVEL_BUILD_DIR "/screenshots");
    QVERIFY(QDir().mkpath(directory));
    const QString path = directory + QStringLiteral("/") + name + QStringLiteral(".png");
    QVERIFY2(widget.grab().save(path), qPrintable(path));
}

// Every symbol drawn anywhere in the popup is one the table knows and can draw.
void verifySymbolsAreKnown(QWidget &root)
{
    for (const SymbolLabel *label : root.findChildren<SymbolLabel *>()) {
        QVERIFY2(Symbols::contains(label->symbolName()), qPrintable(label->symbolName()));
        // Being in the table is not enough: the symbol must also give a real pixmap in the label's
        // own colour.
        QVERIFY(!Symbols::pixmap(label->symbolName(), label->color(), 14).isNull());
    }
}

// Every control can be read out by the text the user reads.
void verifyAccessibleNames(QWidget &root)
{
    for (const QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        // isVisibleTo leaves out buttons that are hidden within the popup. The arrow buttons that
        // a style may put inside a scroll bar are skipped too, since the popup does not name them.
        if (button->isVisibleTo(&root) && !button->parentWidget()->inherits("QScrollBar"))
            QVERIFY2(!button->accessibleName().isEmpty(), button->metaObject()->className());
    }
    for (const QLineEdit *field : root.findChildren<QLineEdit *>())
        QVERIFY(!field->accessibleName().isEmpty());
}

// A richly filled gcloud context: three configurations, three accounts, CLI
// and ADC impersonation, a quota project, saved service accounts and 30
// projects of which two are pinned and three recent.
void fillRichContext(StateHarness &h, int moreProjects = 0)
{
    const QString user = QStringLiteral("ann.developer@example.com");
    const QString deployer = QStringLiteral("deployer@shop-prod-4821.iam.gserviceaccount.com");
    h.reader.configurations[QStringLiteral("default")] = {
        QStringLiteral("shop-prod-4821"), user, QStringLiteral("europe-west1"), {}, deployer};
    h.reader.configurations[QStringLiteral("staging")] = {
        QStringLiteral("shop-staging-17"), user, {}, {}, {}};
    h.reader.configurations[QStringLiteral("sandbox")] = {};
    h.reader.authenticatedAccounts = {
        user, QStringLiteral("ann@personal.example.org"),
        QStringLiteral("ci-runner@build-tools-2291.iam.gserviceaccount.com")};
    h.reader.adcState = {ADCType::impersonatedServiceAccount, QStringLiteral("shop-billing"),
                         deployer, true};
    h.favorites.pin(QStringLiteral("shop-prod-4821"));
    h.favorites.pin(QStringLiteral("data-lake-main"));
    for (const char *id : {"analytics-sandbox", "shop-staging-17", "shop-prod-4821"})
        h.recents.recordUsage(QString::fromLatin1(id));
    h.serviceAccounts.add(
        {deployer, QStringLiteral("shop-prod-4821"), QStringLiteral("Production deployer")});
    h.serviceAccounts.add({QStringLiteral("reader@shop-prod-4821.iam.gserviceaccount.com"),
                           QStringLiteral("shop-prod-4821"),
                           {}});

    ViewFixtures::ProjectList projects = {{"shop-prod-4821", "Shop Production"},
                                          {"shop-staging-17", "Shop Staging"},
                                          {"data-lake-main", "Data Lake"},
                                          {"analytics-sandbox", "Analytics Sandbox"}};
    projects += ViewFixtures::numberedProjects(26, QStringLiteral("team-service-"));
    projects += ViewFixtures::numberedProjects(moreProjects);
    ViewFixtures::loadProjects(h, projects);
}

// The popup shown as the active window, so that it has the keyboard.
void showActive(QWidget &popup)
{
    ViewFixtures::show(popup);
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The objects below the root that tell assistive technology they have the
// focus, as the AT-SPI bridge reads Qt's accessibility tree (its state set is
// the interface's state).
QList<QAccessibleInterface *> focusedObjects(QAccessibleInterface *object)
{
    QList<QAccessibleInterface *> found;
    if (!object)
        return found;
    if (object->state().focused)
        found.append(object);
    for (int i = 0; i < object->childCount(); ++i)
        found += focusedObjects(object->child(i));
    return found;
}

// Where a widget is on the popup's one column, as the user scrolls through
// it; the footer below it.
QList<int> screenPosition(QWidget *widget, const PopupView &popup)
{
    QWidget *content = popup.findChild<QScrollArea *>(QStringLiteral("scrollArea"))->widget();
    const QPoint at = content->isAncestorOf(widget) ? widget->mapTo(content, QPoint())
                                                    : widget->mapTo(&popup, QPoint(0, 100000));
    return QList<int>{at.y(), at.x()};
}

} // namespace

class tst_PopupView : public QObject {
    Q_OBJECT
    // The application's clipboard for the context card's token.
    SecretClipboard m_clipboard;

private slots:
    void isFixedAndHasNoBannerWithoutAnError()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QCOMPARE(popup.size(), QSize(400, 750));
        // Equal minimum and maximum sizes are what keep the user from resizing the popup.
        QCOMPARE(popup.minimumSize(), popup.maximumSize());
        QCOMPARE(shownBanner(popup), nullptr);
        QCOMPARE(popup.focusPolicy(), Qt::NoFocus);
        QCOMPARE(child<QToolButton>(popup, "refreshButton")->text(), QStringLiteral("Refresh"));
    }

    // Names come from gcloud's files: every control and bidirectional
    // formatting character in one shows as an escape in the popup, so that
    // "test\u202edorp" can never read as "testprod".
    void hostileNamesShowEscaped()
    {
        const QString rtl = QStringLiteral("test\u202edorp");
        const QString title = QStringLiteral("t\x1b]0;TITLE\x07\u009b2J");
        StateHarness h;
        h.reader.configurations[rtl] = {rtl, QStringLiteral("me\u2066@example.com"), {}, {}, {}};
        h.reader.configurations[title] = {};
        h.reader.activeName = rtl;
        h.reader.authenticatedAccounts = {QStringLiteral("me\u2066@example.com")};
        ViewFixtures::loadProjects(h, {{rtl, title}});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        h.state.setLastError(AppError::commandFailed(1, "ERROR: (gcloud) " + rtl + "\n" + title));

        QStringList shown;
        for (const ElidedLabel *label : popup.findChildren<ElidedLabel *>())
            shown.append(label->shownText());
        for (const QPlainTextEdit *text : popup.findChildren<QPlainTextEdit *>())
            shown.append(text->toPlainText());
        QVERIFY(shown.contains(QStringLiteral("test\\u202edorp")));
        QVERIFY(shown.join(u' ').contains(QStringLiteral("t\\x1b]0;TITLE\\x07\\x9b2J")));
        for (const QString &text : shown) {
            for (QChar c : text)
                QVERIFY2(c == u'\n' || !InertText::isControl(c), qPrintable(text.toHtmlEscaped()));
        }
    }

    void bannerShowsTheErrorDismissesWithoutReloadAndRetries()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QSignalSpy loading(&h.state, &AuthStateManager::isLoadingChanged);

        // An error of no operation: nothing to retry.
        h.state.setLastError(offline);
        QVERIFY(shownBanner(popup));
        QCOMPARE(shownBanner(popup)->error(), offline);
        QVERIFY(!shownBanner(popup)->findChild<SmallButton *>("retryButton"));

        QTest::mouseClick(child<QToolButton>(shownBanner(popup), "dismissButton"), Qt::LeftButton);
        QCOMPARE(h.state.lastError(), std::nullopt);
        QCOMPARE(shownBanner(popup), nullptr);
        QCOMPARE(loading.count(), 0);

        // A failed switch: Retry runs the same switch again, not a reload;
        // once it works the banner goes.
        const GCloudCommand toP2 = GCloudCommand::setProject(QStringLiteral("p2"));
        h.executor.answer(toP2, ScriptedExecutor::exit(1, QStringLiteral("ERROR: denied")));
        awaitTask(h.state.switchProject(QStringLiteral("p2")));
        QVERIFY(shownBanner(popup));
        h.executor.answer(toP2, ScriptedExecutor::success());
        QTest::mouseClick(child<SmallButton>(shownBanner(popup), "retryButton"), Qt::LeftButton);
        QTRY_COMPARE(h.executor.count(toP2), 2);
        QTRY_COMPARE(shownBanner(popup), nullptr);
        QCOMPARE(loading.count(), 0);
    }

    // An error gone before the banner could be brought into view leaves
    // nothing to bring (nor to announce).
    void anErrorClearedAtOnceAnnouncesNothing()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        h.state.setLastError(offline);
        h.state.setLastError(std::nullopt);
        QTest::qWait(20);
        QCOMPARE(popup.findChildren<ErrorBanner *>().size(), 0);
    }

    void opensWithAReload()
    {
        StateHarness h;
        PopupView popup(h.state, m_clipboard, {});
        // Both the spy and the scripted answer must be ready before the popup is shown, because
        // showing it is what starts the reload.
        QSignalSpy loading(&h.state, &AuthStateManager::isLoadingChanged);
        h.executor.answer(GCloudCommand::listProjects(),
                          ScriptedExecutor::success(projectListJson({{"p1", "P"}})));
        ViewFixtures::show(popup);
        QTRY_COMPARE(h.state.projects().size(), 1);
        QVERIFY(loading.count() >= 2);
    }

    void whileLoadingTheSpinnerShowsAndRefreshIsDisabled()
    {
        StateHarness h;
        // The 300 ms delay holds the reload open long enough for the checks on the spinner and the
        // disabled button. With an immediate answer, loading could be over before they ran.
        h.executor.answer(
            GCloudCommand::listProjects(),
            {.outcome = GCloudResult{0, projectListJson({{"p1", "P"}}), {}}, .delay = 300ms});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QVERIFY(h.state.isLoading());
        QVERIFY(child<Spinner>(popup, "loadingSpinner")->isVisible());
        QVERIFY(!child<QToolButton>(popup, "refreshButton")->isEnabled());
        QTRY_VERIFY(!h.state.isLoading());
        QVERIFY(!child<Spinner>(popup, "loadingSpinner")->isVisible());
        QVERIFY(child<QToolButton>(popup, "refreshButton")->isEnabled());
    }

    void doneShowsForOneAndAHalfSecondsAfterASuccessfulRefresh()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {{"p1", "P"}});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);

        auto *refreshButton = child<QToolButton>(popup, "refreshButton");
        QTest::mouseClick(refreshButton, Qt::LeftButton);
        QTRY_COMPARE(refreshButton->text(), QStringLiteral("Done"));
        QElapsedTimer shown;
        shown.start();
        // Closing the popup does not stop the timer.
        popup.hide();
        QTRY_COMPARE_WITH_TIMEOUT(refreshButton->text(), QStringLiteral("Refresh"), 5000);
        QVERIFY2(shown.elapsed() >= 1400, qPrintable(QString::number(shown.elapsed())));
    }

    void aFailedRefreshNeverShowsDone()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {{"p1", "P"}});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);

        // Set after the popup has opened, so the failure is there for the refresh clicked next.
        h.reader.activeNameFailure =
            AppError::configFileUnreadable(QStringLiteral("/fake/gcloud/active_config"));
        QTest::mouseClick(child<QToolButton>(popup, "refreshButton"), Qt::LeftButton);
        QTRY_VERIFY(!h.state.isLoading() && h.state.lastError());
        QVERIFY(shownBanner(popup));
        // Ten samples 50 ms apart watch the label for about half a second. A wrong "Done" would
        // stay for 1.5 seconds, so one that appeared within this span would be seen even if it
        // came late.
        for (int sample = 0; sample < 10; ++sample) {
            QCOMPARE(child<QToolButton>(popup, "refreshButton")->text(), QStringLiteral("Refresh"));
            QTest::qWait(50);
        }
    }

    void theFeedbackOutlivesThePopupSafely()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {{"p1", "P"}});
        h.executor.answer(
            GCloudCommand::listProjects(),
            {.outcome = GCloudResult{0, projectListJson({{"p1", "P"}}), {}}, .delay = 50ms});
        h.clock.advance(AuthStateManager::projectCacheTTL + 1s);
        auto *popup = new PopupView(h.state, m_clipboard, {});
        ViewFixtures::show(*popup);
        QTRY_VERIFY(!h.state.isLoading());
        h.clock.advance(AuthStateManager::projectCacheTTL + 1s);
        // Gone while the refresh runs, then another gone during "Done".
        QTest::mouseClick(child<QToolButton>(popup, "refreshButton"), Qt::LeftButton);
        delete popup;
        QTRY_VERIFY(!h.state.isLoading());
        popup = new PopupView(h.state, m_clipboard, {});
        ViewFixtures::show(*popup);
        QTRY_VERIFY(!h.state.isLoading());
        QTest::mouseClick(child<QToolButton>(popup, "refreshButton"), Qt::LeftButton);
        QTRY_COMPARE(child<QToolButton>(popup, "refreshButton")->text(), QStringLiteral("Done"));
        delete popup;
        QTest::qWait(int(PopupView::refreshFeedbackDuration.count()) + 200);
    }

    // A restart while gcloud cannot reach the network: the list of the last
    // run shows at once, marked as saved, and no banner scolds for the failure.
    void afterARestartOfflineTheSavedListShowsMarked()
    {
        QTemporaryDir dir;
        // Declared outside both harnesses, as each state gets a pointer to it. The fresh temporary
        // directory means that the only list it can find is the one saved by the first run.
        ProjectCache cache(dir.filePath(QStringLiteral("corvel/projects.json")));
        const QString account = QStringLiteral("ann@example.com");
        {
            // Plays the first run. Its harness is destroyed at the closing brace, so the cache is
            // all that carries the three projects over to the second one.
            StateHarness before;
            before.reader.active() = {QStringLiteral("p2"), account, {}, {}, {}};
            before.state.setProjectCache(&cache);
            before.executor.answer(GCloudCommand::listProjects(),
                                   ScriptedExecutor::success(projectListJson(
                                       {{"p1", "One"}, {"p2", "Two"}, {"p3", "Three"}})));
            awaitTask(before.state.reload());
        }
        StateHarness h;
        h.reader.active() = {QStringLiteral("p2"), account, {}, {}, {}};
        h.state.setProjectCache(&cache);
        h.executor.answer(GCloudCommand::listProjects(), ScriptedExecutor::failure(offline));
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        // Showing the popup already starts a reload; awaiting one here makes sure that the failed
        // answer has been dealt with before the checks.
        awaitTask(h.state.reload());

        const ProjectListView *list = child<ProjectListView>(popup, "otherList");
        QCOMPARE(list->model()->rowCount(), 3);
        const QLabel *note = child<QLabel>(popup, "cachedNote");
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().startsWith(QStringLiteral("Cached list from ")),
                 qPrintable(note->text()));
        // Searches for a banner object of any kind, hidden ones included, so a banner that exists
        // but is not visible would fail as well.
        QCOMPARE(popup.findChild<ErrorBanner *>(), nullptr);
        saveScreenshot(popup, QStringLiteral("popup-saved-list"));

        // gcloud answers: the live list, no longer marked.
        h.executor.answer(GCloudCommand::listProjects(),
                          ScriptedExecutor::success(projectListJson({{"p2", "Two"}})));
        awaitTask(h.state.reload());
        // The same list widget and note are looked at again: the reload must update them in place,
        // from three saved rows to the single live one.
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY(!note->isVisible());
    }

    void footerButtonsCallTheManagerCallback()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        int opened = 0;
        // The lambda counts calls through a reference to opened, which is declared before the
        // popup and so outlives it. The Quit button is checked by its text only and never clicked.
        PopupView popup(h.state, m_clipboard, [&] { ++opened; });
        ViewFixtures::show(popup);
        QCOMPARE(child<QToolButton>(popup, "managerButton")->text(), QStringLiteral("Manager"));
        QCOMPARE(child<QToolButton>(popup, "quitButton")->text(), QStringLiteral("Quit"));
        QTest::mouseClick(child<QToolButton>(popup, "managerButton"), Qt::LeftButton);
        QCOMPARE(opened, 1);
    }

    // Opening puts the focus in the filter: typing filters at once.
    void typingRightAfterOpeningFilters()
    {
        StateHarness h;
        fillRichContext(h);
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        QCOMPARE(focused(), popup.findChild<QLineEdit *>(QStringLiteral("searchEdit")));
        QTest::keyClicks(focused(), QStringLiteral("lake"));
        auto *others = popup.findChild<ProjectListView *>(QStringLiteral("otherList"));
        auto *pinned = popup.findChild<ProjectListView *>(QStringLiteral("pinnedList"));
        QCOMPARE(pinned->model()->rowCount() + others->model()->rowCount(), 1);
        QCOMPARE(pinned->model()->index(0, 0).data(ProjectListModel::ProjectIdRole).toString(),
                 QStringLiteral("data-lake-main"));

        // Escape clears the filter and goes no further; the window is the
        // one to close on the next.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focused(), &escape);
        QVERIFY(escape.isAccepted());
        QCOMPARE(popup.findChild<QLineEdit *>(QStringLiteral("searchEdit"))->text(), QString());
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focused(), &again);
        QVERIFY(!again.isAccepted());
    }

    // Opened before the projects have come, the popup gives the filter the
    // focus once they do, unless the user has moved it meanwhile.
    void theFilterTakesTheFocusWhenTheProjectsArrive()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {QStringLiteral("ann@example.com")};
        h.reader.active().account = QStringLiteral("ann@example.com");
        const QString eight = projectListJson(ViewFixtures::numberedProjects(8));
        h.executor.answer(GCloudCommand::listProjects(),
                          {.outcome = GCloudResult{0, eight, {}}, .delay = 300ms});
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        QVERIFY(h.state.isLoading());
        auto *filter = popup.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        QVERIFY(focused() != filter);
        QTRY_COMPARE(focused(), filter);
        QTest::keyClicks(focused(), QStringLiteral("project-8"));
        QCOMPARE(filter->text(), QStringLiteral("project-8"));

        // Moved by the user, the focus stays where it is.
        StateHarness other;
        other.executor.answer(GCloudCommand::listProjects(),
                              {.outcome = GCloudResult{0, eight, {}}, .delay = 300ms});
        PopupView again(other.state, m_clipboard, {});
        showActive(again);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QWidget *chosen = focused();
        QTRY_VERIFY(!other.state.isLoading());
        QVERIFY(again.findChild<QLineEdit *>(QStringLiteral("searchEdit"))->isVisible());
        QCOMPARE(focused(), chosen);
    }

    // The arrows run from the filter through every group's rows, and Enter
    // switches to the row reached.
    void arrowsCrossTheGroupsAndEnterSwitches()
    {
        StateHarness h;
        fillRichContext(h);
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        const auto current = [] {
            auto *list = qobject_cast<ProjectListView *>(focused());
            return list ? list->currentIndex().data(ProjectListModel::ProjectIdRole).toString()
                        : QString();
        };
        QStringList visited;
        for (int press = 0; press < 6; ++press) {
            QTest::keyClick(focused(), Qt::Key_Down);
            visited.append(current());
        }
        // Pinned, then recent (most recent first), then the others.
        QCOMPARE(visited, (QStringList{"shop-prod-4821", "data-lake-main", "shop-staging-17",
                                       "analytics-sandbox", "team-service-1", "team-service-2"}));
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(focused(), Qt::Key_Up);
        QCOMPARE(current(), QStringLiteral("shop-staging-17"));
        // It scrolled the region to the row.
        auto *list = qobject_cast<ProjectListView *>(focused());
        QVERIFY(!list->visibleRegion().isEmpty());

        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_COMPARE(h.executor.count(GCloudCommand::setProject(QStringLiteral("shop-staging-17"))),
                     1);
        // Up from the first row goes back to the filter.
        for (int press = 0; press < 5; ++press)
            QTest::keyClick(focused(), Qt::Key_Up);
        QCOMPARE(focused(), popup.findChild<QLineEdit *>(QStringLiteral("searchEdit")));
    }

    // Wherever the keyboard is, exactly one object says it has the focus:
    // the focused widget, or in a list the row it is on (and not the list).
    // A list's row stays current when the list loses the focus, so Tab back
    // finds it, but no longer says it has the focus.
    void oneObjectSaysItHasTheFocus()
    {
        StateHarness h;
        fillRichContext(h);
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        QTRY_VERIFY(!h.state.isLoading());
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(&popup);
        QWidget *filter = popup.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
        filter->setFocus();
        QTRY_COMPARE(focused(), filter);
        QSet<QListView *> listsVisited;
        for (int press = 0; press < 40; ++press) {
            const QList<QAccessibleInterface *> focusedNow = focusedObjects(root);
            QStringList names;
            for (QAccessibleInterface *object : focusedNow)
                names.append(object->text(QAccessible::Name));
            QVERIFY2(focusedNow.size() == 1, qPrintable(names.join(u", ")));
            QAccessibleInterface *object = focusedNow.constFirst();
            if (auto *list = qobject_cast<QListView *>(focused())) {
                listsVisited.insert(list);
                QCOMPARE(object->role(), QAccessible::ListItem);
                QCOMPARE(object->parent()->object(), list);
                QCOMPARE(object->text(QAccessible::Name),
                         list->currentIndex().data(Qt::AccessibleTextRole).toString().isEmpty()
                             ? list->currentIndex().data().toString()
                             : list->currentIndex().data(Qt::AccessibleTextRole).toString());
                QCOMPARE(object->parent()->indexOfChild(object), list->currentIndex().row());
            } else {
                QCOMPARE(object->object(), focused());
            }
            // Down runs through the project lists' rows, then Tab onwards
            // through everything else, the configuration list too.
            QTest::keyClick(focused(), press < 6 ? Qt::Key_Down : Qt::Key_Tab);
        }
        // The three project groups and the configurations.
        QCOMPARE(listsVisited.size(), 4);
        for (QListView *list : listsVisited)
            QVERIFY(list->currentIndex().isValid());
    }

    // Tab runs through the controls in the order they appear on screen, each
    // with a name of its own, and wraps round.
    void tabFollowsTheScreenWithNamedStops()
    {
        StateHarness h;
        fillRichContext(h);
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        QTRY_VERIFY(!h.state.isLoading());
        h.state.setLastError(offline);
        QWidget *first = focused();
        QList<QWidget *> stops{first};
        for (int press = 0; press < 100; ++press) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            if (focused() == first)
                break;
            stops.append(focused());
        }
        QCOMPARE(focused(), first);
        QVERIFY(stops.size() > 20);
        // The round starts in the filter; on screen the list starts after the footer.
        const qsizetype afterFooter =
            stops.indexOf(popup.findChild<QWidget *>(QStringLiteral("refreshButton"))) + 1;
        stops = stops.mid(afterFooter) + stops.first(afterFooter);
        QStringList names;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QWidget *stop = stops.at(i);
            const QString name = stop->accessibleName();
            QVERIFY2(!name.isEmpty(), stop->metaObject()->className());
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.append(name);
            if (i > 0)
                QVERIFY2(screenPosition(stops.at(i - 1), popup) < screenPosition(stop, popup),
                         qPrintable(names.at(i - 1) + QStringLiteral(" before ") + name));
        }
        // Backtab runs the same way backwards.
        stops.first()->setFocus();
        QTest::keyClick(focused(), Qt::Key_Backtab);
        QCOMPARE(focused(), stops.last());
        // The scroll areas are no stops of their own: the card's buttons and
        // audience come first, the banner's follow (its dismiss control on its
        // first line; an error of no operation has no Retry), then the filter;
        // the footer comes last.
        QCOMPARE(stops.first()->accessibleName(), QStringLiteral("Copy Identity Token"));
        QCOMPARE(stops.at(1)->objectName(), QStringLiteral("openConsoleButton"));
        QCOMPARE(stops.at(2)->objectName(), QStringLiteral("audienceField"));
        QCOMPARE(stops.at(3)->objectName(), QStringLiteral("dismissButton"));
        QCOMPARE(stops.at(4)->objectName(), QStringLiteral("detailsButton"));
        QCOMPARE(stops.at(5)->objectName(), QStringLiteral("searchEdit"));
    }

    // Ten thousand projects take no more room than a few: the accounts are a
    // few Tabs away from the filter, and on the first screen.
    // The rows are part of the popup's column; Tab still reaches the sections
    // below in a few presses, and brings them into view.
    void tenThousandProjectsKeepTheSectionsBelowInReach()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {QStringLiteral("ann@example.com")};
        h.reader.active().account = QStringLiteral("ann@example.com");
        h.favorites.pin(QStringLiteral("project-9000"));
        h.recents.recordUsage(QStringLiteral("project-42"));
        ViewFixtures::loadProjects(h, ViewFixtures::numberedProjects(10000));
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        auto *accounts = popup.findChild<AccountSwitcherView *>();

        int presses = 0;
        while (!accounts->isAncestorOf(focused()) && presses < 20) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            ++presses;
        }
        QVERIFY(accounts->isAncestorOf(focused()));
        // The three groups, then the first account.
        QCOMPARE(presses, 4);
        QVERIFY(!focused()->visibleRegion().isEmpty());
    }

    // However many projects there are, one scroll bar shows: the popup's.
    // The rows grow the column rather than scroll in a region of their own
    // beside it; a short list leaves no scroll bar at all.
    void oneScrollBarWhateverTheProjects_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("moreProjects");
        QTest::addColumn<int>("scrollBars");
        QTest::newRow("4 projects, nothing else") << false << 0 << 0;
        QTest::newRow("the rich context's 30") << true << 0 << 1;
        QTest::newRow("2000 more") << true << 2000 << 1;
    }

    void oneScrollBarWhateverTheProjects()
    {
        QFETCH(bool, rich);
        QFETCH(int, moreProjects);
        QFETCH(int, scrollBars);
        StateHarness h;
        if (rich)
            fillRichContext(h, moreProjects);
        else
            ViewFixtures::loadProjects(h, ViewFixtures::numberedProjects(4));
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QTRY_VERIFY(!h.state.isLoading());

        QList<QScrollBar *> shown;
        for (QScrollBar *bar : popup.findChildren<QScrollBar *>()) {
            if (bar->isVisibleTo(&popup))
                shown.append(bar);
        }
        QCOMPARE(shown.size(), scrollBars);
        auto *scroll = child<QScrollArea>(popup, "scrollArea");
        if (scrollBars > 0)
            QCOMPARE(shown.first(), scroll->verticalScrollBar());
        // Every row of every group is in the column.
        int rows = 0;
        for (const char *name : {"pinnedList", "recentList", "otherList"}) {
            auto *list = child<ProjectListView>(popup, name);
            rows += list->model()->rowCount();
            QCOMPARE(list->height(), list->model()->rowCount() * ProjectRowDelegate::rowHeight());
        }
        QCOMPARE(rows, h.state.projects().size());
        if (rich)
            saveScreenshot(popup, QStringLiteral("popup-one-scroll-bar-%1").arg(rows));
    }

    // A failure of an action far down the column brings the banner into view,
    // with gcloud's ERROR line first and the whole text a press away.
    void aFailureLowInThePopupShowsItsBannerInView()
    {
        StateHarness h;
        fillRichContext(h);
        h.executor.answer(
            GCloudCommand::clearImpersonation(),
            ScriptedExecutor::exit(
                1, QStringLiteral("WARNING: Python 3.8 is deprecated.\n"
                                  "ERROR: (gcloud.config.unset) Permission denied on config.\n")));
        PopupView popup(h.state, m_clipboard, {});
        showActive(popup);
        QTRY_VERIFY(!h.state.isLoading());
        auto *scroll = popup.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        auto *impersonation = popup.findChild<ImpersonationView *>();
        QAbstractButton *clear = nullptr;
        for (QAbstractButton *button : impersonation->findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == u"Clear the CLI impersonation")
                clear = button;
        }
        QVERIFY(clear && !clear->visibleRegion().isEmpty());
        QTest::mouseClick(clear, Qt::LeftButton);

        QTRY_VERIFY(popup.findChild<ErrorBanner *>());
        auto *banner = popup.findChild<ErrorBanner *>();
        const auto inView = [&] {
            const QRect shown(banner->mapTo(scroll->viewport(), QPoint()), banner->size());
            return scroll->viewport()->rect().contains(shown);
        };
        QTRY_VERIFY(inView());
        auto *message = banner->findChild<ElidedLabel *>(QStringLiteral("message"));
        QCOMPARE(message->text(),
                 QStringLiteral("(gcloud.config.unset) Permission denied on config."));
        auto *details = banner->findChild<QAbstractButton *>(QStringLiteral("detailsButton"));
        auto *whole = banner->findChild<QPlainTextEdit *>(QStringLiteral("detailsText"));
        QVERIFY(!whole->isVisible());
        QTest::mouseClick(details, Qt::LeftButton);
        QVERIFY(whole->isVisible());
        // The exit status, then gcloud's output from its first line.
        QVERIFY(whole->toPlainText().startsWith(
            u"gcloud command failed (exit 1):\nWARNING: Python 3.8 is deprecated.\nERROR:"));
        QCOMPARE(details->accessibleName(), QStringLiteral("Hide the error details"));
    }

    void screenshotEmptyDirectoryWithoutGcloud()
    {
        TempGCloudDir directory;
        // Uses the real config reader on a temporary directory instead of the harness's scripted
        // one. That is why the test builds its own AuthStateManager and borrows only the remaining
        // parts from the harness.
        GCloudConfigReader reader(directory.path());
        StateHarness h;
        // Applies to every command without an answer of its own, so whatever the popup asks for,
        // gcloud appears not to be installed.
        h.executor.answerByDefault(ScriptedExecutor::failure(AppError::gcloudNotFound()));
        AuthStateManager state(h.executor, reader, nullptr, h.favorites, h.recents,
                               h.serviceAccounts, h.settings, h.clock);
        PopupView popup(state, m_clipboard, {});
        ViewFixtures::show(popup);
        QTRY_VERIFY(!state.isLoading());
        QCOMPARE(state.lastError(), std::optional(AppError::gcloudNotFound()));
        QVERIFY(shownBanner(popup));
        verifySymbolsAreKnown(popup);
        verifyAccessibleNames(popup);
        saveScreenshot(popup, QStringLiteral("popup-empty-no-gcloud"));
    }

    void screenshotRichContext()
    {
        StateHarness h;
        fillRichContext(h);
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QTRY_VERIFY(!h.state.isLoading());
        QCOMPARE(shownBanner(popup), nullptr);
        // Both pinned ids from fillRichContext must appear as rows, which shows that the pins were
        // matched with the loaded projects before the picture is taken.
        QCOMPARE(projectModel(child<ProjectListView>(popup, "pinnedList"))->rowCount(), 2);
        verifySymbolsAreKnown(popup);
        verifyAccessibleNames(popup);
        saveScreenshot(popup, QStringLiteral("popup-rich"));

        // And scrolled to its end, where the impersonation and ADC sections are.
        child<QScrollArea>(popup, "scrollArea")
            ->verticalScrollBar()
            ->setValue(child<QScrollArea>(popup, "scrollArea")->verticalScrollBar()->maximum());
        // Saved under a second name so that the picture of the upper part is kept.
        saveScreenshot(popup, QStringLiteral("popup-rich-scrolled"));
    }

    // The context card in the colour and label of the rule that applies, in
    // both schemes.
    void screenshotGuardedContext()
    {
        StateHarness h;
        h.settings.setContextRules({ContextRule::suggested()});
        fillRichContext(h);
        for (const Theme::Scheme scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
            Theme::setScheme(scheme);
            auto light = qScopeGuard([] { Theme::setScheme(Theme::Scheme::light); });
            PopupView popup(h.state, m_clipboard, {});
            ViewFixtures::show(popup);
            QTRY_VERIFY(!h.state.isLoading());
            verifySymbolsAreKnown(popup);
            verifyAccessibleNames(popup);
            saveScreenshot(popup, scheme == Theme::Scheme::dark
                                      ? QStringLiteral("popup-guarded-dark")
                                      : QStringLiteral("popup-guarded"));
        }
    }

    void screenshotErrorBanner()
    {
        StateHarness h;
        h.reader.authenticatedAccounts = {QStringLiteral("ann@example.com")};
        h.reader.active().account = QStringLiteral("ann@example.com");
        h.reader.active().project = QStringLiteral("shop-prod-4821");
        // Here gcloud does run and exits with code 1, so the outcome is a result and not an
        // AppError. The state has to turn it into commandFailed itself, and the comparison with
        // offline below holds only if both the code and the stderr text are carried over. No
        // project cache is set, so unlike the restart test this one expects the banner.
        h.executor.answer(
            GCloudCommand::listProjects(),
            {.outcome = GCloudResult{1, {}, offline.as<AppError::CommandFailed>()->stderrText}});
        PopupView popup(h.state, m_clipboard, {});
        ViewFixtures::show(popup);
        QTRY_VERIFY(!h.state.isLoading());
        QCOMPARE(h.state.lastError(), std::optional(offline));
        QVERIFY(shownBanner(popup) && shownBanner(popup)->findChild<SmallButton *>("retryButton"));
        saveScreenshot(popup, QStringLiteral("popup-error"));
    }
};

QTEST_MAIN(tst_PopupView)
#include "tst_PopupView.moc"
