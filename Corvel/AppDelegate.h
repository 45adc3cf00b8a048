#pragma once

#include "Corvel/PopupPlacement.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class DependencyContainer;
class DesktopNotification;
class EventMonitor;
class MenubarIconManager;
class NoTrayHostWindow;
class PopupWindow;
class StatusItem;

// The application itself: builds the system at launch, owns the status item,
// the popup, the icon manager and the outside-click monitor, opens the
// manager window on demand, and stops watching gcloud's files at quit.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // A click on the status item: opens the popup at the anchor, or closes it.
    void togglePopover(const PopupAnchor &anchor);
    // Opens the popup if it is closed (the menu's first item, a second start).
    void showPopover(const PopupAnchor &anchor);
    // A second start: the popup by the status item, or as a normal window
    // while no panel shows the item.
    void showPopoverFromElsewhere();
    // The popup as a normal, titled window, centred on the screen.
    void showPopoverAsWindow();
    void closePopover();
    bool isPopoverShown() const;

    void openManagerWindow();
    // The manager window tells us here that it closes.
    void windowWillClose(QObject *window);

    StatusItem *statusItem() const { return m_statusItem; }
    PopupWindow *popover() const { return m_popover; }
    DependencyContainer *container() const { return m_container.get(); }
    MenubarIconManager *iconManager() const { return m_iconManager; }
    EventMonitor *eventMonitor() const { return m_eventMonitor; }
    QWidget *managerWindow() const { return m_managerWindow; }

    static constexpr QSize popoverSize{400, 750};
    static constexpr QSize managerWindowSize{600, 450};
    // What a window manager's frame takes at most above a window.
    static constexpr int titleBarAllowance = 48;
    // A click on the icon while the popup is open first closes it as an
    // outside click; the activation that follows must not reopen it.
    static constexpr int reopenGuardMs = 400;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpPopover();
    void setUpStatusButton();
    QCoro::Task<> reloadAndUpdateIcon();
    QCoro::Task<> refresh();
    void closeOnOutsideClick();
    // No panel shows the status item: a line in the log, a desktop
    // notification and a window that says what to install.
    void reportNoTrayHost();
    void trayHostChanged();

    std::unique_ptr<DependencyContainer> m_container;
    StatusItem *m_statusItem = nullptr;
    MenubarIconManager *m_iconManager = nullptr;
    PopupWindow *m_popover = nullptr;
    EventMonitor *m_eventMonitor = nullptr;
    QPointer<QWidget> m_managerWindow;
    DesktopNotification *m_noTrayHostNotification = nullptr;
    QPointer<NoTrayHostWindow> m_noTrayHostWindow;
    bool m_reportedNoTrayHost = false;
    QElapsedTimer m_sinceOutsideClose;
};
