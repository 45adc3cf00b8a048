/*
 * Turns a whole row into a button whose look is recomputed from its current state at each paint.
 * Callers fill the layout; its size hints become the button's, and its children draw themselves
 * over the tint painted here.
 */
#include "TarnwickUI/RowButton.h"

#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

RowButton::RowButton(const QString &accessibleText, QWidget *parent)
    : QAbstractButton(parent), m_layout(new QHBoxLayout(this))
{
    // The text is what assistive technology reads; the content draws itself.
    setText(accessibleText);
    setAccessibleName(accessibleText);
    // Hover attribute makes Qt repaint on enter and leave; without it the tint tied to
    // underMouse() could go stale.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout->setContentsMargins(8, 4, 8, 4);
    m_layout->setSpacing(6);
}

void RowButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize RowButton::sizeHint() const
{
    return m_layout->sizeHint();
}

QSize RowButton::minimumSizeHint() const
{
    return m_layout->minimumSize();
}

void RowButton::paintEvent(QPaintEvent *)
{
    QColor fill = Qt::transparent;
    if (m_highlighted)
        fill = Theme::color(Theme::Color::accent, 0.08);
    // Pressed wins over hover, and hover over the plain highlight; a disabled row gets no hover
    // tint.
    if (isDown())
        fill = Theme::color(Theme::Color::primary, 0.14);
    else if (underMouse() && isEnabled())
        fill = m_highlighted ? Theme::color(Theme::Color::accent, 0.14)
                             : Theme::color(Theme::Color::primary, 0.06);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(Theme::Color::accent), 1));
        // The half-pixel inset keeps the one-pixel outline inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}
