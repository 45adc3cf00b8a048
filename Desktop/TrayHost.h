#pragma once

#include <QString>

// The program that draws our status item, where panels differ in ways the item
// must follow. It is told apart by the name of the process that owns the
// StatusNotifierWatcher, the one thing every host lets us see.
namespace TrayHost {

enum class Kind {
    unknown,
    gnomeShell, // GNOME Shell with the AppIndicator extension
    xfce,       // xfce4-panel's status tray, in its own plugin process
    plasma,     // Plasma: kded5 keeps the watcher, plasmashell draws the items
    lxqt,       // lxqt-panel's status notifier plugin
    waybar,     // waybar's tray module
};

// From /proc/PID/comm of the watcher's owner (at most 15 characters).
Kind fromProcessName(const QString &processName);

// GNOME's extension opens the item's menu on a left click whenever the menu
// has entries, and then sends Activate only for a double click.
bool takesPrimaryClickForMenu(Kind kind);

// Draws an icon named "...-symbolic" in the panel's own text colour (GTK's
// symbolic icons, and Plasma's, which recolours by the ColorScheme-Text class).
// Other hosts draw an icon as its file or pixmap has it.
bool recoloursSymbolicIcons(Kind kind);

// Plasma draws an icon it finds by name in its desktop theme at the screen's
// scale, but an image it is sent (and an icon found only in the item's own
// theme folder) at scale 1, blurred at scale 2; and it looks no name up while
// it is sent images. Such a host is told the name alone.
bool drawsOnlyNamedIconsSharp(Kind kind);

} // namespace TrayHost
