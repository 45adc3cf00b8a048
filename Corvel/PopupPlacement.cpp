/*
 * Works out where the popup goes by arithmetic on rectangles alone, without touching a window.
 * place() reduces the anchor to one rectangle, picks the screen nearest its centre, decides which
 * edge the panel is on, sets the popup on the inner side of the anchor and last clamps it into the
 * available area. QRect's right() and bottom() are the last pixels inside, which explains each +
 * 1.
 */
#include "Corvel/PopupPlacement.h"

#include <algorithm>
#include <limits>

namespace {

enum class Edge { top, bottom, left, right };

int distance(const QRect &rect, QPoint point)
{
    // Each axis counts 0 inside the rectangle, else the pixels past its edge: with right() at
    // 1919, x = 1925 gives 6.
    const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx + dy;
}

// The screen holding the point, else the closest one.
const ScreenArea &screenFor(const QList<ScreenArea> &screens, QPoint point)
{
    // Needs at least one screen; place() deals with an empty list before calling.
    const ScreenArea *best = &screens.front();
    int bestDistance = std::numeric_limits<int>::max();
    for (const ScreenArea &screen : screens) {
        const int d = distance(screen.geometry, point);
        if (d < bestDistance) {
            best = &screen;
            bestDistance = d;
        }
    }
    return *best;
}

// A point inside a panel lies outside the available area on the panel's side;
// otherwise the nearest screen edge is taken as the panel's.
Edge panelEdge(const QRect &geometry, const QRect &available, QPoint point)
{
    if (point.y() < available.top())
        return Edge::top;
    if (point.y() > available.bottom())
        return Edge::bottom;
    if (point.x() < available.left())
        return Edge::left;
    if (point.x() > available.right())
        return Edge::right;

    const int toTop = point.y() - geometry.top();
    const int toBottom = geometry.bottom() - point.y();
    const int toLeft = point.x() - geometry.left();
    const int toRight = geometry.right() - point.x();
    const int nearest = std::min({toTop, toBottom, toLeft, toRight});
    // Ties are settled in this order, so a point in the exact top left corner counts as top.
    if (nearest == toTop)
        return Edge::top;
    if (nearest == toBottom)
        return Edge::bottom;
    if (nearest == toLeft)
        return Edge::left;
    return Edge::right;
}

} // namespace

namespace PopupPlacement {

QRect anchorRect(const PopupAnchor &anchor, QPoint cursor)
{
    if (anchor.iconGeometry && anchor.iconGeometry->isValid())
        return *anchor.iconGeometry;
    if (anchor.activationPoint && !anchor.activationPoint->isNull())
        return QRect(*anchor.activationPoint, QSize(1, 1));
    return QRect(cursor, QSize(1, 1));
}

QRect place(QSize popupSize, const PopupAnchor &anchor, QPoint cursor,
            const QList<ScreenArea> &screens)
{
    const QRect from = anchorRect(anchor, cursor);
    if (screens.isEmpty())
        return QRect(QPoint(from.left(), from.bottom() + 1 + gap), popupSize);

    const QPoint centre = from.center();
    const ScreenArea &screen = screenFor(screens, centre);
    const QRect available =
        screen.availableGeometry.isValid() ? screen.availableGeometry : screen.geometry;
    // Bounded first, so that the clamps below never get an upper limit under the lower one, which
    // std::clamp does not allow.
    const QSize size = popupSize.boundedTo(available.size());

    // Centred on the anchor along the panel, a gap away from it across.
    const int alongX = from.left() + (from.width() - size.width()) / 2;
    const int alongY = from.top() + (from.height() - size.height()) / 2;
    QPoint origin;
    // Say the screen is 1920x1080 with a 30 pixel panel on top, the icon 24x24 at (1880, 3) and
    // the popup 400x600. The centre's y, 14, is above 30, so the edge is top; the origin is (1692,
    // 31), and the clamp moves x to 1520.
    switch (panelEdge(screen.geometry, available, centre)) {
    case Edge::top:
        origin = {alongX, from.bottom() + 1 + gap};
        break;
    case Edge::bottom:
        origin = {alongX, from.top() - gap - size.height()};
        break;
    case Edge::left:
        origin = {from.right() + 1 + gap, alongY};
        break;
    case Edge::right:
        origin = {from.left() - gap - size.width(), alongY};
        break;
    }
    origin.setX(std::clamp(origin.x(), available.left(), available.right() + 1 - size.width()));
    origin.setY(std::clamp(origin.y(), available.top(), available.bottom() + 1 - size.height()));
    return QRect(origin, size);
}

} // namespace PopupPlacement
