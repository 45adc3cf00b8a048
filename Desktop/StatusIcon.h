#pragma once

#include "Desktop/DesktopColorScheme.h"
#include "Models/RuleColor.h"

#include <QImage>
#include <QString>

#include <optional>

// How the status item's icon is drawn on a given panel. Each tray icon we ship
// (resources/icons/hicolor/scalable/status) comes four times: "<name>-symbolic",
// one colour for hosts that recolour it to their text colour; "<name>-light"
// and "<name>-dark", that drawing in a fixed light or dark colour; and
// "<name>", a light cloud in a dark outline that shows on light and dark
// panels alike. While a context rule applies, "<name>-<colour>" (red, orange,
// ...) is the cloud in the rule's colour inside that outline, for every host:
// none recolours an icon that is not symbolic. "corvel-attention" (and its
// symbolic twin) says that the last refresh failed.
namespace StatusIcon {

enum class Drawing {
    twoTone, // the outlined icon, for a panel of unknown colour
    light,   // the light icon, for dark panels
    dark,    // the dark icon, for light panels
};

struct Look {
    // The name the host is told, of an icon in the theme we name.
    QString iconName;
    // The pixmaps sent along, for hosts that cannot load it, and the XEmbed
    // tray icon.
    Drawing pixmaps = Drawing::twoTone;
    // The context rule's colour, which every drawing then wears.
    std::optional<RuleColor> tint = std::nullopt;

    bool operator==(const Look &) const = default;
};

// A host that recolours gets the symbolic icon. One that does not gets the
// outlined icon while the desktop states no preference, and the icon that
// stands out on the preferred scheme once it does.
Look choose(const QString &baseName, bool hostRecolours,
            std::optional<DesktopColorScheme::Scheme> preference,
            std::optional<RuleColor> tint = std::nullopt);
// The icon of a failed refresh, for a host that recolours or not.
Look attention(bool hostRecolours);
inline const QString attentionBaseName = QStringLiteral("corvel-attention");

// The shipped icon that draws a base name ("corvel") in the given way.
QString iconName(const QString &baseName, Drawing drawing,
                 std::optional<RuleColor> tint = std::nullopt);

// The SVG source of a shipped icon ("corvel-symbolic"), from the resources;
// empty for an unknown name.
QByteArray source(const QString &iconName);

// The drawing of a base name on a transparent square.
QImage render(const QString &baseName, Drawing drawing, int size,
              std::optional<RuleColor> tint = std::nullopt);

} // namespace StatusIcon
