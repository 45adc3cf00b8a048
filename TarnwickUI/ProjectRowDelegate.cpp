/*
 * Draws a project row straight from the model's roles, without a widget per row. paint() works
 * from back to front: tinted background, focus ring, star, badge, then the text in whatever width
 * is left between the left padding and the badge or star. The height and the star's rectangle are
 * static functions, because the list view sizes itself and tests clicks with the same numbers that
 * are used for drawing; a change to the geometry belongs there and not in paint().
 */
#include "TarnwickUI/ProjectRowDelegate.h"

#include "Models/InertText.h"
#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 4;
constexpr int spacing = 6;

QString activeBadgeText()
{
    return QObject::tr("active");
}
} // namespace

int ProjectRowDelegate::rowHeight()
{
    // Every row has room for the name and the id beneath it.
    const QFontMetrics body(Theme::font(Theme::TextStyle::body));
    const QFontMetrics caption(Theme::font(Theme::TextStyle::caption));
    // The taller of the two text lines and the badge decides. With a body line of 17, a caption
    // line of 13 and a badge of 18 pixels, the content is 30 and the row 30 + 2 * 4 = 38.
    const int content = std::max(body.height() + caption.height(),
                                 StatusBadge::sizeFor(activeBadgeText(), false).height());
    return content + 2 * verticalPadding;
}

QRect ProjectRowDelegate::pinButtonRect(const QRect &row)
{
    // A square a little larger than the star, so that it is easy to hit.
    const int side = Theme::symbolSize(Theme::TextStyle::body) + 2 * verticalPadding;
    // QRect::right() is the last pixel inside, hence the + 1 to reach the edge. For a row at 0, 0
    // of 380 x 38 and a symbol of 16, the side is 24, the left 380 - 4 - 24 = 352 and the top (38
    // - 24) / 2 = 7.
    return {row.right() + 1 - horizontalPadding / 2 - side, row.top() + (row.height() - side) / 2,
            side, side};
}

QSize ProjectRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight()};
}

void ProjectRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const bool active = index.data(ProjectListModel::IsActiveRole).toBool();
    const bool starred = index.data(ProjectListModel::IsStarredRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRect row = option.rect;

    // The view paints its rows with one painter, so pen, font and render hint must be put back at
    // the end, or they would leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor fill = Qt::transparent;
    if (active)
        fill = Theme::color(Theme::Color::accent, hovered ? 0.14 : 0.08);
    else if (hovered)
        fill = Theme::color(Theme::Color::primary, 0.06);
    // A row that is neither active nor under the pointer keeps the transparent fill and skips the
    // path altogether.
    if (fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row), 4, 4);
        painter->fillPath(shape, fill);
    }
    // The ring needs both the focus and an active window, so it goes away while another window is
    // in use.
    const bool focused =
        (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    if (focused) {
        painter->setPen(QPen(Theme::color(Theme::Color::accent), 1));
        // A pen one pixel wide is centred on its path; moving the path in by half a pixel puts the
        // line on whole pixels and inside the row.
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

    // The star sits at the end, so that a pinned row's text starts where every other's does.
    if (starred || hovered || focused) {
        const QRect button = pinButtonRect(row);
        const int side = Theme::symbolSize(Theme::TextStyle::caption);
        // Asked for at the device's pixel ratio, so that the star stays sharp on scaled screens.
        const QPixmap star =
            Symbols::pixmap(starred ? QStringLiteral("star.fill") : QStringLiteral("star"),
                            Theme::color(starred ? Theme::Color::yellow : Theme::Color::secondary),
                            side, painter->device()->devicePixelRatioF());
        painter->drawPixmap(button.left() + (button.width() - side) / 2,
                            button.top() + (button.height() - side) / 2, star);
    }
    // The text and the badge keep clear of the button's place on every row, so
    // that hovering does not shorten a name.
    const int left = row.left() + horizontalPadding;
    // With the star's square at 352, the text may run to 352 - 3 = 349. An active row with a badge
    // 44 wide puts the badge at 305 and ends the text at 299.
    int right = pinButtonRect(row).left() - spacing / 2;
    if (active) {
        const QSize badge = StatusBadge::sizeFor(activeBadgeText(), false);
        const QRect badgeRect(right - badge.width(),
                              row.top() + (row.height() - badge.height()) / 2, badge.width(),
                              badge.height());
        StatusBadge::paint(*painter, badgeRect, activeBadgeText(),
                           Theme::color(Theme::Color::green), std::nullopt);
        right = badgeRect.left() - spacing;
    }

    // In a very narrow row the badge can reach past the left padding; the width then stops at 0
    // instead of turning negative.
    const int width = std::max(0, right - left);
    const QFont font = Theme::font(Theme::TextStyle::body);
    const QFontMetrics metrics(font);
    // Ids and names come from gcloud: drawn inert, as every label draws them.
    const QString primary = InertText::oneLine(index.data(Qt::DisplayRole).toString());
    const QString secondary =
        InertText::oneLine(index.data(ProjectListModel::SecondaryTextRole).toString());
    painter->setFont(font);
    painter->setPen(Theme::color(Theme::Color::primary));
    // The model gives no second text when the name is empty or equal to the id; the single line is
    // then centred in the full height.
    if (secondary.isEmpty()) {
        painter->drawText(QRect(left, row.top(), width, row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(primary, Qt::ElideRight, width));
    } else {
        // The name, and the id beneath it in the small dimmed style.
        const QFont captionFont = Theme::font(Theme::TextStyle::caption);
        const QFontMetrics caption(captionFont);
        // The two lines are centred as one block: in a row of 38 with lines of 17 and 13 the name
        // starts 4 pixels down and the id 21.
        const int top = row.top() + (row.height() - metrics.height() - caption.height()) / 2;
        painter->drawText(QRect(left, top, width, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(primary, Qt::ElideRight, width));
        painter->setFont(captionFont);
        painter->setPen(Theme::color(Theme::Color::secondary));
        painter->drawText(QRect(left, top + metrics.height(), width, caption.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(secondary, Qt::ElideRight, width));
    }
    painter->restore();
}
