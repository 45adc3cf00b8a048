#pragma once

#include <QString>

// Who the program is to the desktop. The desktop id names the installed
// desktop entry, the AppStream component and the application icon, and it is
// the app_id of every window on Wayland, which compositors match against the
// desktop entry for the window's icon and name.
namespace AppIdentity {

inline QString desktopId()
{
    return QStringLiteral(CORVEL_APP_ID);
}

// Name, version, desktop id and window icon of the application object; call
// right after it is made, before any window exists.
void apply();

} // namespace AppIdentity
