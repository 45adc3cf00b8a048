// The application shell on the offscreen platform: launch and quit, the
// popup's toggle and outside-click closing, and the manager window's life.
#include "Corvel/AppDelegate.h"
#include "Corvel/MenubarIconManager.h"
#include "Corvel/NoTrayHostWindow.h"
#include "Corvel/PopupWindow.h"
#include "Desktop/EventMonitor.h"
#include "Desktop/StatusItem.h"
#include "TarnwickUI/ManagerWindowView.h"
#include "TarnwickUI/PopupView.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TempPreferences.h"
#include "support/TestNotificationServer.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace std::chrono_literals;

class tst_AppDelegate : public QObject {
    Q_OBJECT
private:
    // The environment variables set in init() point into this directory and the preferences file,
    // so both must outlive the delegate. cleanup() leaves them in place; the next init() replaces
    // them when the old delegate is already gone.
    std::unique_ptr<TempGCloudDir> m_gcloud;
    std::unique_ptr<TempPreferences> m_preferences;
    std::unique_ptr<TestStatusNotifierWatcher> m_panel;
    std::unique_ptr<AppDelegate> m_delegate;

    // Returns null when the widget is missing or hidden, so a call can serve as the condition of a
    // QTRY_VERIFY, both for a window that should appear and for one that should go away.
    static QWidget *shownTopLevel(const QString &objectName)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == objectName && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Unlike shownTopLevel(), this also finds the popup while it is hidden, which lets the panel
    // test follow one object through closing and reopening.
    static PopupWindow *popupWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *popup = qobject_cast<PopupWindow *>(widget))
                return popup;
        }
        return nullptr;
    }

    static QWidget *managerWindow() { return shownTopLevel(QStringLiteral("managerWindow")); }

    StatusItem *statusItem() const { return m_delegate->findChild<StatusItem *>(); }
    EventMonitor *outsideClickMonitor() const { return m_delegate->findChild<EventMonitor *>(); }

    // Whether an inotify descriptor of this process watches the directory:
    // each watch is a line "inotify wd:… ino:<hex> sdev:<hex> …" in the
    // descriptor's fdinfo, sdev in the kernel's encoding of the device.
    static bool inotifyWatches(const QString &directory)
    {
        struct stat info {};
        if (::stat(QFile::encodeName(directory).constData(), &info) != 0)
            return false;
        const QString watch =
            QStringLiteral(" ino:%1 sdev:%2 ")
                .arg(qulonglong(info.st_ino), 0, 16)
                .arg((qulonglong(major(info.st_dev)) << 20) | minor(info.st_dev), 0, 16);
        const QDir fdinfo(QStringLiteral("/proc/self/fdinfo"));
        for (const QString &fd : fdinfo.entryList(QDir::Files)) {
            QFile file(fdinfo.filePath(fd));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : QString::fromLatin1(file.readAll()).split(u'\n')) {
                if (line.startsWith(QStringLiteral("inotify ")) && (line + u' ').contains(watch))
                    return true;
            }
        }
        return false;
    }

    static QList<QWidget *> visibleWindows()
    {
        QList<QWidget *> shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible())
                shown.append(widget);
        }
        return shown;
    }

    // A press on a widget, as the window system delivers it.
    static void pressOn(QWidget *widget, QPoint position = QPoint(5, 5))
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, position);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
    }

    // A press in another program: the popup grabs the pointer, so the press
    // comes to it, at a point where none of our windows is.
    void pressElsewhere()
    {
        PopupWindow *popup = popupWindow();
        const QPoint elsewhere = popup->frameGeometry().topLeft() - QPoint(40, 40);
        QVERIFY(!QApplication::topLevelAt(elsewhere));
        pressOn(popup, popup->mapFromGlobal(elsewhere));
    }

private slots:
    void init()
    {
        m_gcloud = std::make_unique<TempGCloudDir>();
        m_gcloud->writeActiveConfig("default");
        m_gcloud->writeConfiguration("default", "[core]\nproject = shell-project\n");
        m_preferences = std::make_unique<TempPreferences>();
        // Both variables are set before the delegate is constructed, so it finds the temporary
        // files at whatever point it looks them up.
        qputenv("CLOUDSDK_CONFIG", m_gcloud->path().toUtf8());
        qputenv("CORVEL_PREFERENCES_FILE", m_preferences->filePath().toUtf8());
        // A panel is there, as in a desktop session.
        m_panel = std::make_unique<TestStatusNotifierWatcher>();
        QVERIFY(m_panel->start());
        m_delegate = std::make_unique<AppDelegate>();
        m_delegate->applicationDidFinishLaunching();
    }

    void cleanup()
    {
        // The delegate is shut down and destroyed before the panel, so the status item does not
        // see its host vanish during teardown.
        m_delegate->applicationWillTerminate();
        m_delegate.reset();
        m_panel.reset();
    }

    void launchShowsNoWindowAndBuildsEverything()
    {
        QVERIFY(statusItem());
        QVERIFY(m_delegate->findChild<MenubarIconManager *>());
        QVERIFY(popupWindow());
        // The popup's view waits for the popup's first opening.
        QVERIFY(!popupWindow()->view());
        QVERIFY(outsideClickMonitor());
        QVERIFY(visibleWindows().isEmpty());
        QVERIFY(!outsideClickMonitor()->isInstalled());
        QCOMPARE(outsideClickMonitor()->mask(), Qt::LeftButton | Qt::RightButton);
        // The first update ran before the first load: the empty context.
        QCOMPARE(statusItem()->iconName(), QStringLiteral("corvel"));
        QCOMPARE(statusItem()->label(), QString());
    }

    void togglingTwiceOpensThenClosesAndLeavesNoMonitor()
    {
        m_delegate->togglePopup({});
        QVERIFY(m_delegate->isPopupShown());
        QCOMPARE(popupWindow()->size(), QSize(400, 750));
        QVERIFY(qobject_cast<PopupView *>(popupWindow()->view()));
        QVERIFY(outsideClickMonitor()->isInstalled());

        m_delegate->togglePopup({});
        QVERIFY(!m_delegate->isPopupShown());
        QVERIFY(!outsideClickMonitor()->isInstalled());
    }

    void openingReloadsThenUpdatesTheStatusItem()
    {
        m_delegate->togglePopup({});
        QTRY_COMPARE(statusItem()->label(), QStringLiteral("shell-project"));
        QCOMPARE(statusItem()->toolTip(), QStringLiteral("shell-project"));
    }

    void pressOutsideClosesAndReopeningLeavesOneMonitor()
    {
        // Away from the screen's corner, so that there is room around it.
        m_delegate->togglePopup({.iconGeometry = QRect(600, 300, 22, 22), .activationPoint = {}});
        QVERIFY(m_delegate->isPopupShown());
        pressElsewhere();
        QVERIFY(!m_delegate->isPopupShown());

        // The activation that a press on the icon itself causes right after
        // does not reopen the popup.
        m_delegate->togglePopup({});
        QVERIFY(!m_delegate->isPopupShown());

        // The guard swallows that one activation only: the next one opens.
        m_delegate->togglePopup({});
        QVERIFY(m_delegate->isPopupShown());
        QVERIFY(outsideClickMonitor()->isInstalled());
        // A press on the popup itself keeps it open.
        pressOn(popupWindow()->view());
        QVERIFY(m_delegate->isPopupShown());
        m_delegate->togglePopup({});
        QVERIFY(!outsideClickMonitor()->isInstalled());
    }

    // The project row's "Pin", chosen with the mouse: the press on the menu is
    // a press on our own window and leaves the popup open.
    void aPressOnAMenuOfThePopupKeepsItOpen()
    {
        m_delegate->togglePopup({.iconGeometry = QRect(600, 300, 22, 22), .activationPoint = {}});
        QWidget *view = popupWindow()->view();
        QMenu menu(view);
        int chosen = 0;
        QAction *pin = menu.addAction(QStringLiteral("Pin"), [&] { ++chosen; });
        // Over the popup's edge, partly outside it, as a menu near the edge opens.
        menu.popup(popupWindow()->frameGeometry().topRight() - QPoint(20, -40));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QPoint onItem = menu.actionGeometry(pin).center() + QPoint(30, 0);
        QVERIFY(!popupWindow()->frameGeometry().contains(menu.mapToGlobal(onItem)));
        pressOn(&menu, onItem);
        QCOMPARE(chosen, 1);
        QVERIFY(m_delegate->isPopupShown());
        QVERIFY(outsideClickMonitor()->isInstalled());
    }

    void escapeCloses()
    {
        m_delegate->togglePopup({});
        QTest::keyClick(popupWindow(), Qt::Key_Escape);
        QVERIFY(!m_delegate->isPopupShown());
        QVERIFY(!outsideClickMonitor()->isInstalled());
    }

    void showOpensButNeverCloses()
    {
        m_delegate->showPopup({});
        m_delegate->showPopup({});
        QVERIFY(m_delegate->isPopupShown());
    }

    void popupIsPlacedOnTheScreen()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner = available.topRight() + QPoint(-30, 5);
        m_delegate->togglePopup(
            {.iconGeometry = QRect(corner, QSize(22, 22)), .activationPoint = std::nullopt});
        QVERIFY(available.contains(popupWindow()->geometry()));
        QCOMPARE(popupWindow()->geometry().right(), available.right());
    }

    void managerWindowIsReusedWhileOpenAndForgottenWhenClosed()
    {
        m_delegate->togglePopup({});
        m_delegate->openManagerWindow();
        QVERIFY(!m_delegate->isPopupShown());
        QPointer<QWidget> first = managerWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Corvel"));
        QCOMPARE(first->accessibleName(), QStringLiteral("Corvel"));
        QVERIFY(qobject_cast<ManagerWindowView *>(first.data()));

        m_delegate->openManagerWindow();
        QCOMPARE(managerWindow(), first.data());
        QCOMPARE(visibleWindows().size(), 1);

        // A close of some other window changes nothing.
        QWidget other;
        m_delegate->windowWillClose(&other);
        m_delegate->openManagerWindow();
        QCOMPARE(managerWindow(), first.data());

        first->close();
        QVERIFY(!managerWindow());
        QTRY_VERIFY(!first); // released once closed

        m_delegate->openManagerWindow();
        QVERIFY(managerWindow());
    }

    // The desktop turns dark while the manager window is open: it is built
    // again in the dark scheme, where it was and on the tab it showed.
    void theManagerWindowFollowsASchemeChangeWhileOpen()
    {
        m_delegate->openManagerWindow();
        QPointer<QWidget> light = managerWindow();
        QVERIFY(light);
        auto *tabs = light->findChild<QTabWidget *>(QStringLiteral("tabs"));
        QVERIFY(tabs && tabs->count() > 1);
        tabs->setCurrentIndex(1);
        light->move(light->pos() + QPoint(30, 20));
        const QRect geometry = light->geometry();
        const QColor lightWindow = light->palette().color(QPalette::Window);

        const QPalette original = QApplication::palette();
        auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        QApplication::setPalette(dark);

        QTRY_VERIFY(managerWindow() && managerWindow() != light.data());
        QWidget *now = managerWindow();
        QCOMPARE(now->geometry(), geometry);
        QCOMPARE(now->findChild<QTabWidget *>(QStringLiteral("tabs"))->currentIndex(), 1);
        QVERIFY(now->palette().color(QPalette::Window).lightness() < lightWindow.lightness());
        QCOMPARE(visibleWindows().size(), 1);
        QTRY_VERIFY(!light);
        // Closing the new one still forgets it.
        now->close();
        QVERIFY(!managerWindow());
    }

    void theManagerWindowClosesWithCtrlWAndEscape_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
    }

    void theManagerWindowClosesWithCtrlWAndEscape()
    {
        QFETCH(QKeyCombination, keys);
        m_delegate->openManagerWindow();
        QPointer<QWidget> window = managerWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), keys.key(),
                        keys.keyboardModifiers());
        QVERIFY(!managerWindow());
        QTRY_VERIFY(!window);
    }

    void menuItemsReachTheDelegate()
    {
        StatusItem *item = statusItem();
        item->menuActions().at(0)->trigger(); // "Show Corvel"
        QVERIFY(m_delegate->isPopupShown());
        item->menuActions().at(1)->trigger(); // "Open Manager"
        QVERIFY(managerWindow());
        QVERIFY(!m_delegate->isPopupShown());

        // The popup's own refresh button is disabled while a reload runs. A
        // reload runs the real gcloud, whose offline project list can take
        // seconds on a busy machine.
        auto *refresh = popupWindow()->findChild<QToolButton *>("refreshButton");
        QVERIFY(refresh);
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 60000);
        item->menuActions().at(2)->trigger(); // "Refresh"
        QVERIFY(!refresh->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 60000);
    }

    // The panel goes away for longer than a few seconds: a notification and a
    // window say so and what to install; both go once a panel is back. The
    // window's button, and a click on the notification, open the popup as a
    // normal window meanwhile.
    void withoutAPanelSaysSoAndOffersThePopupAsAWindow()
    {
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", desktop); });
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
        TestNotificationServer notifications;
        QVERIFY(notifications.start());
        StatusItem *item = statusItem();
        QTRY_COMPARE(item->backend(), StatusItem::Backend::statusNotifierItem);

        m_panel->stop();
        QTRY_VERIFY_WITH_TIMEOUT(shownTopLevel("noTrayHostWindow"),
                                 int((StatusItem::noHostNotice + 3s).count()));
        QWidget *notice = shownTopLevel("noTrayHostWindow");
        QVERIFY(notice->findChild<QLabel *>("advice")->text().contains(
            "gnome-shell-extension-appindicator"));
        QTRY_COMPARE(notifications.shown().size(), 1);
        const TestNotificationServer::Notification shown = notifications.shown().at(0);
        QCOMPARE(shown.summary, NoTrayHostWindow::heading());
        QVERIFY(shown.body.contains("AppIndicator extension"));
        QCOMPARE(shown.actions, (QStringList{"default", "Open Corvel"}));

        QVERIFY(m_panel->start());
        QTRY_VERIFY(!shownTopLevel("noTrayHostWindow"));
        QTRY_COMPARE(notifications.closed(), QList<uint>{shown.id});

        m_panel->stop();
        QTRY_VERIFY_WITH_TIMEOUT(shownTopLevel("noTrayHostWindow"),
                                 int((StatusItem::noHostNotice + 3s).count()));
        QTest::mouseClick(shownTopLevel("noTrayHostWindow")->findChild<QPushButton *>("openPopup"),
                          Qt::LeftButton);
        QVERIFY(!shownTopLevel("noTrayHostWindow"));
        PopupWindow *popup = popupWindow();
        QVERIFY(popup->isVisible());
        QVERIFY(popup->isShownAsWindow());
        QCOMPARE(popup->windowType(), Qt::Window);
        QVERIFY(!outsideClickMonitor()->isInstalled());
        // A second start shows it the same way while no panel is there.
        m_delegate->closePopup();
        m_delegate->showPopupFromElsewhere();
        QVERIFY(popup->isVisible() && popup->isShownAsWindow());

        m_delegate->closePopup();
        QTRY_COMPARE(notifications.shown().size(), 2);
        notifications.click(notifications.shown().at(1).id);
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(popup->isShownAsWindow());

        // With a panel again, the icon's click opens the popup as a popup.
        QVERIFY(m_panel->start());
        QTRY_COMPARE(item->backend(), StatusItem::Backend::statusNotifierItem);
        m_delegate->togglePopup({});
        QVERIFY(!popup->isVisible());
        m_delegate->togglePopup({});
        QVERIFY(popup->isVisible());
        QVERIFY(!popup->isShownAsWindow());
        QCOMPARE(popup->windowType(), Qt::Popup);
        QCOMPARE(popup->windowTitle(), PopupWindow::title());
    }

    void quitStopsWatchingGCloudsFiles()
    {
        QTRY_VERIFY(inotifyWatches(m_gcloud->path()));
        m_delegate->applicationWillTerminate();
        QVERIFY(!inotifyWatches(m_gcloud->path()));
    }
};

// Written out instead of using a QTest main macro, because the private bus has to be in place
// before QApplication is constructed and could connect to the session bus.
int main(int argc, char **argv)
{
    // The status item registers on the session bus: never on the desktop's.
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_AppDelegate test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AppDelegate.moc"
