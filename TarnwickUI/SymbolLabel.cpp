/*
 * Paints one tinted symbol centred in its widget. The pixmap is requested at each paint, so a new
 * name, colour or enabled state needs only a repaint.
 */
#include "TarnwickUI/SymbolLabel.h"

#include "TarnwickUI/Symbols.h"

#include <QPainter>

SymbolLabel::SymbolLabel(const QString &name, const QColor &color, int size, QWidget *parent)
    : QWidget(parent), m_name(name), m_color(color), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolLabel::setSymbol(const QString &name, const QColor &color)
{
    if (name == m_name && color == m_color)
        return;
    m_name = name;
    m_color = color;
    update();
}

void SymbolLabel::setBoxWidth(int width)
{
    m_boxWidth = width;
    // Makes the layout ask for sizeHint again, which a mere repaint would not do.
    updateGeometry();
}

QSize SymbolLabel::sizeHint() const
{
    // A box narrower than the symbol, such as the initial 0, has no effect.
    return {std::max(m_size, m_boxWidth), m_size};
}

void SymbolLabel::paintEvent(QPaintEvent *)
{
    QColor color = m_color;
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.35);
    const QPixmap symbol = Symbols::pixmap(m_name, color, m_size, devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap((width() - m_size) / 2, (height() - m_size) / 2, symbol);
}
