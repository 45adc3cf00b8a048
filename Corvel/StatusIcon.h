#pragma once

#include "Corvel/DesktopColorScheme.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// How the status item's icon is drawn on a given panel. Each tray icon we ship
// (resources/icons/hicolor/scalable/status) comes twice: "<name>-symbolic", one
// colour for hosts that recolour it to their text colour, and "<name>", a light
// cloud in a dark outline that shows on light and dark panels alike.
namespace StatusIcon {

enum class Drawing {
    twoTone, // the outlined icon, for a panel of unknown colour
    light,   // the symbolic icon in a light colour, for dark panels
    dark,    // the symbolic icon in a dark colour, for light panels
};

struct Look {
    // The name the host is told; empty makes it draw the pixmaps.
    QString iconName;
    // The pixmaps sent along, and the XEmbed tray icon.
    Drawing pixmaps = Drawing::twoTone;

    bool operator==(const Look &) const = default;
};

// A host that recolours gets the symbolic icon by name. One that does not gets
// the outlined icon by name while the desktop states no preference, and
// pixmaps in the colour that stands out on the preferred scheme once it does
// (icon files cannot follow a scheme).
Look choose(const QString &baseName, bool hostRecolours,
            std::optional<DesktopColorScheme::Scheme> preference);

// Colours of the symbolic icon on dark and on light panels.
inline constexpr QColor lightColor{0xee, 0xee, 0xec};
inline constexpr QColor darkColor{0x2e, 0x34, 0x36};

// The SVG source of a shipped icon ("corvel-symbolic"), from the resources;
// empty for an unknown name.
QByteArray source(const QString &iconName);

// The drawing of a base name ("corvel") on a transparent square.
QImage render(const QString &baseName, Drawing drawing, int size);

} // namespace StatusIcon
