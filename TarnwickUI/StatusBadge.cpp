/*
 * Measures and paints a capsule with a text and an optional icon. The static sizeFor() and paint()
 * do the work from their arguments alone, so they serve without a widget too; the widget only
 * keeps the values and passes them on. Both use the same font, icon size and paddings, so a change
 * to one must be made in the other or the text no longer fits.
 */
#include "TarnwickUI/StatusBadge.h"

#include "Models/ContextRule.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 2;
constexpr int spacing = 4;

QFont textFont()
{
    return Theme::font(Theme::TextStyle::callout, Theme::Weight::medium);
}

int iconSize()
{
    return Theme::symbolSize(Theme::TextStyle::caption);
}
} // namespace

StatusBadge::StatusBadge(const QString &text, const QColor &color,
                         const std::optional<QString> &icon, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color), m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

StatusBadge *StatusBadge::forRule(const ContextRule &rule, QWidget *parent)
{
    auto *badge = new StatusBadge(rule.label, Theme::ruleColor(rule.color), std::nullopt, parent);
    badge->setFilled(Theme::ruleLabelText(rule.color));
    return badge;
}

void StatusBadge::setFilled(const QColor &text)
{
    m_filledText = text;
    // A repaint is enough, since the fill does not affect the size.
    update();
}

QSize StatusBadge::sizeHint() const
{
    return sizeFor(m_text, m_icon.has_value());
}

QSize StatusBadge::sizeFor(const QString &text, bool withIcon)
{
    const QFontMetrics metrics(textFont());
    // A text 40 pixels wide gives 52; an icon of 12 would add 16 with its gap.
    int width = 2 * horizontalPadding + metrics.horizontalAdvance(text);
    if (withIcon)
        width += iconSize() + spacing;
    return {width, 2 * verticalPadding + metrics.height()};
}

void StatusBadge::paint(QPainter &painter, const QRect &rect, const QString &text,
                        const QColor &color, const std::optional<QString> &icon,
                        const std::optional<QColor> &filledText)
{
    // The painter may be the caller's, so its font, pen and hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect), rect.height() / 2.0, rect.height() / 2.0);
    QColor background = color;
    // An opaque colour is drawn at 0.15, a half transparent one at 0.075.
    if (!filledText)
        background.setAlphaF(color.alphaF() * 0.15);
    painter.fillPath(capsule, background);
    const QColor foreground = filledText.value_or(color);

    int x = rect.x() + horizontalPadding;
    if (icon) {
        const int side = iconSize();
        // Rendered for the device's pixel ratio to stay sharp on dense screens.
        const QPixmap symbol =
            Symbols::pixmap(*icon, foreground, side, painter.device()->devicePixelRatioF());
        painter.drawPixmap(x, rect.y() + (rect.height() - side) / 2, symbol);
        x += side + spacing;
    }
    painter.setFont(textFont());
    painter.setPen(foreground);
    painter.drawText(QRect(x, rect.y(), rect.right() - x, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSize size = sizeHint();
    // Centres the capsule vertically when the widget is taller than its hint.
    const QRect badge(0, (height() - size.height()) / 2, size.width(), size.height());
    paint(painter, badge, m_text, m_color, m_icon, m_filledText);
}
