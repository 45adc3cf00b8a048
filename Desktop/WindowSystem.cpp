#include "Desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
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
    if (!session.qpaPlatform.isEmpty() || session.display.isEmpty())
        return false;
    if (session.sessionType != u"wayland" && session.waylandDisplay.isEmpty())
        return false;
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
    if (QGuiApplication::platformName().startsWith(u"wayland"))
        return Kind::wayland;
    if (QGuiApplication::platformName() == u"xcb" &&
        (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland"))
        return Kind::xwayland;
    return Kind::x11;
}

void keepOffTaskbar(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window)
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || states[0] == XCB_ATOM_NONE || states[1] == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

} // namespace WindowSystem
