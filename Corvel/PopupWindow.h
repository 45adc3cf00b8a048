#pragma once

#include "Desktop/WindowSystem.h"

#include <QWidget>

class QScrollArea;

// The frameless window the popup's view lives in. On X11 it is a Qt::Popup,
// which grabs the pointer and keyboard while shown, so a press anywhere else
// reaches us and closes it. Xwayland gives such an override-redirect window no
// keyboard: there it is a managed tool window that asks for its position and
// stays off the task bar, and focus loss closes it. Wayland lets no window
// grab or place itself; there it is a plain frameless window that focus loss
// closes. Escape closes it everywhere. Its size is fixed, so that tiling compositors (sway,
// Hyprland) float it instead of tiling it, and it has an app_id and a title
// of its own, so that their rules can tell it from the manager window.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopupWindow(WindowSystem::Kind kind, QWidget *parent = nullptr);

    // Takes ownership of the view. If the window ends up smaller than the view
    // (a small screen), the view scrolls.
    void setView(QWidget *view);
    QWidget *view() const;

    // A normal, titled window instead of a popup, for a desktop without any
    // tray to open it from. Only while hidden.
    void setShownAsWindow(bool asWindow);
    bool isShownAsWindow() const { return m_asWindow; }

    // The desktop file name that becomes the popup's app_id on Wayland: the
    // application's own followed by ".Popup".
    static QString desktopId();
    static QString title() { return tr("Corvel popup"); }

    void setVisible(bool visible) override;

signals:
    void hidden();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QScrollArea *m_scrollArea;
    WindowSystem::Kind m_kind;
    Qt::WindowFlags m_popupFlags;
    bool m_asWindow = false;
};
