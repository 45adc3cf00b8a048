#include "Desktop/PopupPlacement.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

enum class Edge { top, bottom, left, right };

int distance(const QRect &rect, QPoint point)
{
    const int dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const int dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx + dy;
}

// The screen holding the point, else the closest one.
const ScreenArea &screenFor(const QList<ScreenArea> &screens, QPoint point)
{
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

// With a work area, a point inside a panel lies outside it on the panel's side.
std::optional<Edge> edgeOutsideWorkArea(const QRect &available, QPoint point)
{
    if (point.y() < available.top())
        return Edge::top;
    if (point.y() > available.bottom())
        return Edge::bottom;
    if (point.x() < available.left())
        return Edge::left;
    if (point.x() > available.right())
        return Edge::right;
    return std::nullopt;
}

struct Margins {
    int top, bottom, left, right;
};

// How far the anchor lies from each edge of the rectangle (0 where it touches
// or crosses it).
Margins marginsOf(const QRect &anchor, const QRect &bounds)
{
    return {
        std::max(0, anchor.top() - bounds.top()), std::max(0, bounds.bottom() - anchor.bottom()),
        std::max(0, anchor.left() - bounds.left()), std::max(0, bounds.right() - anchor.right())};
}

Edge nearestEdge(const Margins &m)
{
    const int nearest = std::min({m.top, m.bottom, m.left, m.right});
    if (nearest == m.top)
        return Edge::top;
    if (nearest == m.bottom)
        return Edge::bottom;
    return nearest == m.left ? Edge::left : Edge::right;
}

// The panel's edge, and how far the panel reaches past the anchor's far side.
struct Panel {
    Edge edge;
    int beyondAnchor;
};

Panel panelOf(const QRect &anchor, const ScreenArea &screen, bool hasWorkArea)
{
    if (hasWorkArea) {
        // The work area ends where the panel does.
        if (const std::optional<Edge> edge =
                edgeOutsideWorkArea(screen.availableGeometry, anchor.center()))
            return {*edge, 0};
        return {nearestEdge(marginsOf(anchor, screen.availableGeometry)), 0};
    }
    // Without a work area the panel lies along an edge the anchor is within
    // about its own size of (a click point counts as minPanelReach), and it is
    // as deep past the anchor as between the edge and the anchor: icons sit
    // centred across their panel. Horizontal panels win in a corner, being by
    // far the common ones.
    const Margins m = marginsOf(anchor, screen.geometry);
    if (std::min(m.top, m.bottom) <= std::max(anchor.height(), PopupPlacement::minPanelReach))
        return m.top <= m.bottom ? Panel{Edge::top, m.top} : Panel{Edge::bottom, m.bottom};
    if (std::min(m.left, m.right) <= std::max(anchor.width(), PopupPlacement::minPanelReach))
        return m.left <= m.right ? Panel{Edge::left, m.left} : Panel{Edge::right, m.right};
    return {nearestEdge(m), 0};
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

    const ScreenArea &screen = screenFor(screens, from.center());
    const bool hasWorkArea =
        screen.availableGeometry.isValid() && screen.availableGeometry != screen.geometry;
    const QRect area = hasWorkArea ? screen.availableGeometry : screen.geometry;
    const Panel panel = panelOf(from, screen, hasWorkArea);

    // The part of the area past the panel on the anchor's side: the popup
    // stays inside it, so it covers neither the panel nor the anchor, and
    // shrinks to it when there is less room than it wants.
    QRect free = area;
    const int clearance = panel.beyondAnchor + gap;
    switch (panel.edge) {
    case Edge::top:
        free.setTop(std::max(area.top(), from.bottom() + 1 + clearance));
        break;
    case Edge::bottom:
        free.setBottom(std::min(area.bottom(), from.top() - 1 - clearance));
        break;
    case Edge::left:
        free.setLeft(std::max(area.left(), from.right() + 1 + clearance));
        break;
    case Edge::right:
        free.setRight(std::min(area.right(), from.left() - 1 - clearance));
        break;
    }
    const QSize size = popupSize.boundedTo(free.size()).expandedTo(QSize(1, 1));

    // Centred on the anchor along the panel, against the free part across it.
    const int alongX = from.left() + (from.width() - size.width()) / 2;
    const int alongY = from.top() + (from.height() - size.height()) / 2;
    QPoint origin;
    switch (panel.edge) {
    case Edge::top:
        origin = {alongX, free.top()};
        break;
    case Edge::bottom:
        origin = {alongX, free.bottom() + 1 - size.height()};
        break;
    case Edge::left:
        origin = {free.left(), alongY};
        break;
    case Edge::right:
        origin = {free.right() + 1 - size.width(), alongY};
        break;
    }
    origin.setX(std::clamp(origin.x(), free.left(),
                           std::max(free.left(), free.right() + 1 - size.width())));
    origin.setY(std::clamp(origin.y(), free.top(),
                           std::max(free.top(), free.bottom() + 1 - size.height())));
    return QRect(origin, size);
}

QSize windowSize(QSize popupSize, QSize available, int titleBarHeight, int scrollBarWidth)
{
    QSize size = popupSize.boundedTo(available - QSize(0, titleBarHeight));
    if (size.height() < popupSize.height())
        size.setWidth(std::min(available.width(), size.width() + scrollBarWidth));
    return size.expandedTo(QSize(1, 1));
}

} // namespace PopupPlacement
