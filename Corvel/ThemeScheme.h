#pragma once

#include "Desktop/DesktopColorScheme.h"
#include "TarnwickUI/Theme.h"

#include <optional>

// The popup's scheme for the desktop's preference, for the tray application and
// `corvel popup` alike.
namespace ThemeScheme {

// Dark where the desktop prefers dark; light where it prefers light or says
// nothing (Qt's own palette is light).
Theme::Scheme forPreference(std::optional<DesktopColorScheme::Scheme> preference);

} // namespace ThemeScheme
