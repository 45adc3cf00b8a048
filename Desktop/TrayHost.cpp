/*
 * Turns a process name into a Kind, from which the other functions answer how that host treats
 * clicks and icons; a name that matches nothing becomes unknown, and every question then answers
 * no.
 */
#include "Desktop/TrayHost.h"

#include <QRegularExpression>

namespace TrayHost {

// The pattern is static, so it is built on the first call only. Its anchors accept
// "panel-12-systray" and refuse "panel-12-clock".
Kind fromProcessName(const QString &processName)
{
    // xfce4-panel runs each external plugin as "panel-<number>-<plugin>".
    static const QRegularExpression xfcePlugin(QStringLiteral("^panel-[0-9]+-systray$"));
    if (processName == u"gnome-shell")
        return Kind::gnomeShell;
    if (processName == u"xfce4-panel" || xfcePlugin.match(processName).hasMatch())
        return Kind::xfce;
    if (processName == u"kded5" || processName == u"kded6" || processName == u"plasmashell")
        return Kind::plasma;
    if (processName == u"lxqt-panel")
        return Kind::lxqt;
    if (processName == u"waybar")
        return Kind::waybar;
    return Kind::unknown;
}

bool takesPrimaryClickForMenu(Kind kind)
{
    return kind == Kind::gnomeShell;
}

bool recoloursSymbolicIcons(Kind kind)
{
    switch (kind) {
    case Kind::gnomeShell:
    case Kind::xfce:
    case Kind::plasma:
        return true;
    case Kind::lxqt:
    case Kind::waybar:
    case Kind::unknown:
        return false;
    }
    return false;
}

bool drawsOnlyNamedIconsSharp(Kind kind)
{
    return kind == Kind::plasma;
}

} // namespace TrayHost
