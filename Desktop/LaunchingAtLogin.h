#pragma once

#include "Models/AppError.h"

#include <expected>

// Starting Corvel with the desktop session, as the settings tab sees it. The
// application shell implements it for the desktop it runs on (LaunchAtLogin);
// the views know only this.
class LaunchingAtLogin {
public:
    virtual ~LaunchingAtLogin() = default;

    // False where no autostart mechanism is implemented (the toggle then only
    // stores its flag).
    virtual bool isSupported() const = 0;
    // Corvel starts with the next session.
    virtual bool isEnabled() const = 0;
    virtual std::expected<void, AppError> setEnabled(bool enabled) = 0;
};
