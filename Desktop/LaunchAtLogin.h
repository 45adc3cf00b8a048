#pragma once

#include "Desktop/LaunchingAtLogin.h"

#include <QString>

// Starting Corvel with the desktop session. On freedesktop systems this is an
// XDG autostart entry, $XDG_CONFIG_HOME/autostart/com.tarnwick.Corvel.desktop,
// made from the installed desktop file (an older corvel.desktop there counts
// too, and is replaced when the setting is next written); the entry itself is the setting, so the
// settings pane asks here instead of trusting a stored flag. Corvel started this way waits for the
// tray host by itself, so the entry runs it plainly.
class LaunchAtLogin final : public LaunchingAtLogin {
public:
    bool isSupported() const override;
    // The entry, or the old one, exists and is not switched off in place
    // (Hidden=true, or X-GNOME-Autostart-enabled=false as desktop tools write it).
    bool isEnabled() const override;
    // Writes or removes the entry; either way the old entry is removed.
    // Removing an entry that does not exist succeeds.
    std::expected<void, AppError> setEnabled(bool enabled) override;

    // $XDG_CONFIG_HOME/autostart/com.tarnwick.Corvel.desktop, ~/.config when
    // the variable is unset or not absolute.
    static QString entryPath();

    // The entry that versions before the reverse-DNS desktop id wrote:
    // corvel.desktop in the same folder.
    static QString oldEntryPath();

    // The desktop file the entry is made from: the installed desktop entry (XDG
    // data directories, then ../share/applications beside the executable), else a
    // built-in one that runs this executable by its absolute path.
    static QString sourceDesktopEntry();

    // A desktop file turned into an autostart entry: everything kept as written,
    // except that the main group ends with X-GNOME-Autostart-enabled=true and
    // loses any Hidden key.
    static QString autostartEntry(const QString &desktopEntry);

    // One Exec argument quoted by the desktop-entry rules, so a path with spaces
    // or shell characters stays one literal argument.
    static QString quotedExecArgument(const QString &argument);
};
