#pragma once

#include "Desktop/PopupPlacement.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class DependencyContainer;
class DesktopNotification;
class EventMonitor;
class MenubarIconManager;
class NoTrayHostWindow;
class PopupWindow;
class SecretClipboard;
class StatusItem;
class HyprlandPlacement;
class SwayPlacement;

// The application itself: builds the system at launch, owns the status item,
// the popup, the clipboard for secrets, the icon manager and the outside-click
// monitor, opens the manager window on demand, and stops watching gcloud's
// files at quit.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    // A click on the status item: opens the popup at the anchor, or closes it.
    void togglePopup(const PopupAnchor &anchor);
    // Opens the popup if it is closed (the menu's first item, a second start).
    void showPopup(const PopupAnchor &anchor);
    // A second start: the popup by the status item, or as a normal window
    // while no panel shows the item.
    void showPopupFromElsewhere();
    // The popup as a normal, titled window, centred on the screen.
    void showPopupAsWindow();
    void closePopup();
    bool isPopupShown() const;

    void openManagerWindow();
    // The manager window tells us here that it closes.
    void windowWillClose(QObject *window);

    static constexpr QSize popupSize{400, 750};
    static constexpr QSize managerWindowSize{600, 450};
    // What a window manager's frame takes at most above a window.
    static constexpr int titleBarAllowance = 48;
    // A click on the icon while the popup is open first closes it as an
    // outside click; the activation that follows must not reopen it.
    static constexpr std::chrono::milliseconds reopenGuard{400};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpPopup();
    // A new view in the popup, in the theme's current scheme.
    void buildPopupView();
    // The first time the popup opens: its view.
    void ensurePopupView();
    // After the status item is built: it follows the item's colour scheme.
    void followColorScheme();
    std::unique_ptr<QWidget> makeManagerWindow();
    // The manager window in the new colour scheme, in place of the open one.
    void rebuildManagerWindow();
    void setUpStatusButton();
    QCoro::Task<> reloadAndUpdateIcon();
    QCoro::Task<> refresh();
    void closeOnOutsideClick();
    // No panel shows the status item: a line in the log, a desktop
    // notification and a window that says what to install.
    void reportNoTrayHost();
    void trayHostChanged();

    // The popup and what its opening and closing involve.
    struct Popup {
        std::unique_ptr<PopupWindow> window;
        // Closes it at a press elsewhere while it is open as a popup.
        EventMonitor *outsideClickMonitor = nullptr;
        // On sway: moves it beside the bar once sway has mapped it.
        SwayPlacement *swayPlacement = nullptr;
        // The same on Hyprland.
        HyprlandPlacement *hyprlandPlacement = nullptr;
        // Since a press elsewhere closed it (see reopenGuard).
        QElapsedTimer sinceOutsideClose;
        // The desktop changed its scheme while it was open: the view is built
        // anew once it closes.
        bool viewOutdated = false;
    };

    std::unique_ptr<DependencyContainer> m_container;
    StatusItem *m_statusItem = nullptr;
    MenubarIconManager *m_iconManager = nullptr;
    // Top-level windows have no parent widget: the delegate owns them. Declared
    // after the container, whose state they show, so they are destroyed first.
    Popup m_popup;
    // Outlives the popup, so a copied token is cleared with the popup closed.
    SecretClipboard *m_secretClipboard = nullptr;
    std::unique_ptr<QWidget> m_managerWindow;
    DesktopNotification *m_noTrayHostNotification = nullptr;
    std::unique_ptr<NoTrayHostWindow> m_noTrayHostWindow;
    bool m_reportedNoTrayHost = false;
};
