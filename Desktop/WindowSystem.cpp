/*
 * Settles whether Qt runs on X11 or Wayland, then sets through xcb what the popup's window needs
 * on X11. The environment is read into a Session, from which QT_QPA_PLATFORM may be set; Qt reads
 * that when the application object is made, and kind() reports what came of it. The window
 * functions start from Qt's own X connection and do nothing without one. They end with a flush,
 * since xcb queues requests that would otherwise wait for later traffic. Nothing is cached here:
 * atoms are looked up again on each call.
 */
#include "Desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QRectF>
#include <QStringList>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace {

// Waits for the server's answer, a round trip for each name. The 0 asks the server to create an
// atom it does not know, so XCB_ATOM_NONE stands for a failed request. The reply is allocated by
// xcb and ours to free.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Null before the application object exists and on platforms other than X11. The connection
// belongs to Qt and must not be closed here.
xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of the display's name (":0.1" is screen 1), 0 by default.
int defaultScreenNumber()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    // Searched from behind the colon, so that dots in a host name do not count: "a.b:0" gives 0
    // and "a.b:0.1" gives 1.
    const qsizetype dot = display.indexOf(u'.', colon + 1);
    bool ok = false;
    const int screen = dot > 0 ? display.mid(dot + 1).toInt(&ok) : 0;
    return ok ? screen : 0;
}

} // namespace

namespace WindowSystem {

Session sessionFromEnvironment()
{
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

bool prefersXWayland(const Session &session)
{
    // Without DISPLAY there is no X server to reach, and an application forced onto xcb could not
    // start.
    if (!session.qpaPlatform.isEmpty() || session.display.isEmpty())
        return false;
    if (session.sessionType != u"wayland" && session.waylandDisplay.isEmpty())
        return false;
    // Whole entries are compared: "ubuntu:GNOME" matches by its second one, while "GNOME-Classic"
    // alone does not.
    const QStringList desktops = session.currentDesktop.split(u':', Qt::SkipEmptyParts);
    return std::any_of(desktops.begin(), desktops.end(), [](const QString &desktop) {
        return desktop.compare(u"GNOME", Qt::CaseInsensitive) == 0 ||
               desktop.compare(u"KDE", Qt::CaseInsensitive) == 0;
    });
}

void choosePlatformFor(const Session &session)
{
    if (prefersXWayland(session))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

Kind kind()
{
    // A prefix, because Qt also has platform names such as "wayland-egl".
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        return Kind::wayland;
    if (QGuiApplication::platformName() == u"xcb" &&
        (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland"))
        return Kind::xwayland;
    // Also the answer for platforms that are neither, such as "offscreen", where x11Connection()
    // is null.
    return Kind::x11;
}

void keepOffTaskbar(QWindow *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    // winId() creates the native window if there is none yet, so the property can be set before
    // the window is shown.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE)
        return;
    // Replacing drops any states already in the property, so this belongs before mapping; once a
    // window is mapped, its states are changed by asking the window manager.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

bool isCompositing()
{
    if (kind() != Kind::x11)
        return true;
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber());
    const xcb_atom_t selection = internAtom(connection, name.constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    // A failed request counts as no compositor.
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

void setFrameExtents(QWindow *window, QMargins extents)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    const xcb_atom_t property = internAtom(connection, "_GTK_FRAME_EXTENTS");
    if (property == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The property's order is left, right, top, bottom, not the left, top, right, bottom of
    // QMargins.
    const uint32_t values[] = {uint32_t(extents.left()), uint32_t(extents.right()),
                               uint32_t(extents.top()), uint32_t(extents.bottom())};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_CARDINAL, 32, 4,
                        values);
    xcb_flush(connection);
}

void setInputMargins(QWindow *window, QMargins margins)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (margins.isNull()) {
        // No mask: the input region is the window again.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    } else {
        // In the window's own pixels, which Qt's scale factor multiplies.
        const qreal scale = window->devicePixelRatio();
        // A 200x100 window with margins of 10 leaves 180x80 at (10, 10); at scale 1.5 that is
        // 270x120 at (15, 15). Rounding comes last, after scaling.
        const QRectF logical =
            QRectF(QPointF(), window->size()).marginsRemoved(margins.toMarginsF());
        const QRect native = QRectF(logical.topLeft() * scale, logical.size() * scale).toRect();
        // Margins larger than the window give a negative size, which would wrap to a huge unsigned
        // one; as 0 it leaves an empty region that takes no pointer events.
        const xcb_rectangle_t inside = {int16_t(native.x()), int16_t(native.y()),
                                        uint16_t(qMax(0, native.width())),
                                        uint16_t(qMax(0, native.height()))};
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, id, 0, 0, 1, &inside);
    }
    xcb_flush(connection);
}

} // namespace WindowSystem
