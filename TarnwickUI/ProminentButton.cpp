#include "TarnwickUI/ProminentButton.h"

#include "TarnwickUI/Theme.h"

#include <QPainter>

ProminentButton::ProminentButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAccessibleName(text);
    setDefault(true);
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, Theme::color(Theme::Color::accentFill));
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    setPalette(palette);
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One solid fill, a shade darker while pressed; white text on it reads at
    // 4.5:1 or more in both schemes.
    QColor fill = Theme::color(Theme::Color::accentFill);
    if (isDown())
        fill = fill.darker(115);
    if (!isEnabled())
        fill.setAlphaF(0.45);
    const QRectF frame = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Its edge in the accent's text colour: on a dark window the fill alone
    // stands out by less than 3:1.
    QColor edge = Theme::color(Theme::Color::accent);
    if (!isEnabled())
        edge.setAlphaF(0.45);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 5, 5);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::color(Theme::Color::accent), 2));
        painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    painter.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 160));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}
