/*
 * Draws a ring of fading spokes and turns it one spoke per timer tick. Showing the widget starts
 * the timer and hiding it stops it; each tick advances the shared step and requests a repaint,
 * which works out the opacity of every spoke from that step.
 */
#include "TarnwickUI/Spinner.h"

#include <QPainter>
#include <QTimerEvent>

Spinner::Spinner(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Loading"));
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_size / 2.0;
    QColor color = palette().color(QPalette::WindowText);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (m_step - spoke + spokes) % spokes;
        // At step 2, spoke 2 has age 0 and opacity 1.0, spoke 1 has age 1 and about 0.89, and
        // spoke 3 has age 7 and about 0.26.
        color.setAlphaF(1.0 - age * (0.85 / spokes));
        QPen pen(color, std::max(1.5, m_size / 8.0), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 360.0 / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(100, this);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % spokes;
    update();
}
