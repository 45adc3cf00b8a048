#pragma once

#include "Desktop/WindowSystem.h"

#include <QMargins>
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
//
// It draws the view on a card, as the desktops' own popovers are: where a
// compositor draws translucent windows, a card with rounded corners and a
// shadow around it (the window is larger than the card by the shadow, which
// takes no clicks: a press there counts as outside); on sway, whose windows
// have no shadows, rounded corners alone, so that the window is the card;
// without a compositor, where transparency would show black, a square card
// with a border.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    enum class Look { square, rounded, shadowed };

    explicit PopupWindow(WindowSystem::Kind kind, QWidget *parent = nullptr);

    static Look lookFor(WindowSystem::Kind kind, bool compositing);
    static constexpr int cornerRadius = 10;
    // The shadow's reach around the card, more below it, where light falls from above.
    static constexpr QMargins shadowMargins{14, 10, 14, 18};

    // Takes ownership of the view. If the window ends up smaller than the view
    // (a small screen), the view scrolls.
    void setView(QWidget *view);
    QWidget *view() const;

    // Only while hidden: the window is made anew when it takes or leaves translucency.
    void setLook(Look look);
    // The look the window system calls for now.
    void updateLook();
    Look look() const { return m_look; }
    // The shadow around the card, in the current look and mode.
    QMargins cardMargins() const;
    // Puts the card (not the shadow) at the rectangle.
    void setCardGeometry(const QRect &card);
    QRect cardGeometry() const;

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
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isCard() const { return !m_asWindow && m_look != Look::square; }
    void applyLook();
    void paintEdge(QWidget *edge);

    QScrollArea *m_scrollArea;
    // Over the view: the card's edge, and the corners cut out of what the view draws.
    QWidget *m_edge;
    WindowSystem::Kind m_kind;
    Qt::WindowFlags m_popupFlags;
    Look m_look = Look::square;
    bool m_asWindow = false;
};
