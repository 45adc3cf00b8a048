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

// Space between the panel and the popup.
inline constexpr int gap = 4;
// Without a work area, how near a screen edge a click point must lie to be
// taken as inside a panel along it.
inline constexpr int minPanelReach = 32;

// The rectangle the popup opens from: the icon's geometry, else the
// activation point, else the cursor. Hosts that do not know the position send
// (0, 0), so that point counts as unknown.
QRect anchorRect(const PopupAnchor &anchor, QPoint cursor);

// Places a popup of the wanted size next to the anchor, past the panel the
// anchor sits in: the work area tells where the panel ends; without one (no
// window manager) the anchor and the screen's edges do. The popup is centred
// on the anchor along the panel, stays inside the screen's available area,
// never covers the anchor, and is shrunk to the room there is. Without any
// screen it opens just below the anchor.
QRect place(QSize popupSize, const PopupAnchor &anchor, QPoint cursor,
            const QList<ScreenArea> &screens);

// The popup's size as a normal window in the available area, whose window
// manager adds a title bar of at most titleBarHeight: shortened to fit, and
// then widened by the width of the scroll bar its view needs.
QSize windowSize(QSize popupSize, QSize available, int titleBarHeight, int scrollBarWidth);

} // namespace PopupPlacement
