#pragma once

#include <QMargins>
#include <QString>

class QWindow;

// How the popup reaches the screen, which decides how it can be placed, take
// the keyboard and close when the user turns away.
//
// Wayland lets no toplevel choose its position. On GNOME and Plasma sessions
// the program therefore runs through Xwayland, where a managed window that
// asks for its position gets it from mutter and KWin and takes the keyboard as
// any window does (an override-redirect Qt::Popup gets no keyboard there). On
// other Wayland compositors it stays a Wayland client; sway is asked through
// its IPC to move the popup (see SwayPlacement).
namespace WindowSystem {

enum class Kind {
    x11,      // an X server of its own: the popup grabs pointer and keyboard
    xwayland, // X11 inside a Wayland session: a managed window, no grab
    wayland,  // a Wayland client: the compositor places its windows
};

// What the session tells before the application object exists.
struct Session {
    QString sessionType;    // XDG_SESSION_TYPE
    QString currentDesktop; // XDG_CURRENT_DESKTOP, colon-separated
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString display;        // DISPLAY
    QString qpaPlatform;    // QT_QPA_PLATFORM, the user's own choice
};

Session sessionFromEnvironment();

// Whether to run through Xwayland: on a GNOME or KDE Wayland session with an
// Xwayland display, unless the user chose a platform.
bool prefersXWayland(const Session &session);

// Sets QT_QPA_PLATFORM to xcb where prefersXWayland() says so; call before
// the application object is made.
void choosePlatformFor(const Session &session);

// After the application object exists.
Kind kind();

// A managed X11 window that stays out of the task bar and the pager: sets
// _NET_WM_STATE on the unmapped window, which Qt then adds its own states to
// when it maps it. (KWin's Alt+Tab switcher leaves a tool window out by
// itself, skip-switcher state or not.) Nothing outside X11.
void keepOffTaskbar(QWindow *window);

// Whether translucent windows show as such: always on Wayland (Xwayland's
// windows included, which the Wayland compositor draws), on X11 while a
// compositing manager owns the screen's _NET_WM_CM_Sn selection. Without one
// the transparent parts of a window would show black. Asked afresh each call:
// a compositor can start or stop at any time.
bool isCompositing();

// Tells the window manager which part of an X11 window is shadow around the
// visible frame (_GTK_FRAME_EXTENTS), so that it places and constrains the
// frame, not the shadow, as mutter, KWin and xfwm4 do for client-drawn
// frames. Nothing outside X11.
void setFrameExtents(QWindow *window, QMargins extents);

// Lets pointer events through an X11 window's margins to what lies below (the
// panel under the popup's shadow): its input region becomes the rectangle
// inside them, or the whole window again for empty margins. Nothing outside
// X11.
void setInputMargins(QWindow *window, QMargins margins);

} // namespace WindowSystem
