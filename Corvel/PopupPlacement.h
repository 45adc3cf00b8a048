#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the user asked for the popup: the tray icon's geometry when the tray
// tells it, else the point a StatusNotifierItem host passed to Activate.
struct PopupAnchor {
    std::optional<QRect> iconGeometry;
    std::optional<QPoint> activationPoint;
};

// One screen: its whole geometry and the part not covered by panels.
struct ScreenArea {
    QRect geometry;
    QRect availableGeometry;
};

namespace PopupPlacement {

// Space between the anchor and the popup.
inline constexpr int gap = 4;

// The rectangle the popup opens from: the icon's geometry, else the
// activation point, else the cursor. Hosts that do not know the position send
// (0, 0), so that point counts as unknown.
QRect anchorRect(const PopupAnchor &anchor, QPoint cursor);

// Places a popup of the wanted size next to the anchor, opening away from the
// screen edge nearest to it (where its panel is), and keeps it wholly inside
// that screen's available area. A popup larger than that area is shrunk to it.
// Without any screen the popup opens just below the anchor.
QRect place(QSize popupSize, const PopupAnchor &anchor, QPoint cursor,
            const QList<ScreenArea> &screens);

} // namespace PopupPlacement
