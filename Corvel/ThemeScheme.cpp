/*
 * Maps the desktop's preference to a theme scheme; an empty preference differs from dark and gives
 * light.
 */
#include "Corvel/ThemeScheme.h"

namespace ThemeScheme {

Theme::Scheme forPreference(std::optional<DesktopColorScheme::Scheme> preference)
{
    return preference == DesktopColorScheme::Scheme::dark ? Theme::Scheme::dark
                                                          : Theme::Scheme::light;
}

} // namespace ThemeScheme
