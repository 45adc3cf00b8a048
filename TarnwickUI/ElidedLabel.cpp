/*
 * Fits a text to whatever width the widget has, on one line or on several. The work is in
 * layoutFor, which painting, isElided, shownText and heightForWidth each call afresh; no layout is
 * kept, so a new width or font counts from the next call on. Layout and drawing use the escaped
 * text, while the raw one serves for comparing and for text(). The size hints tell the parent
 * layout what the text would like and how little it can live with.
 */
#include "TarnwickUI/ElidedLabel.h"

#include "Models/InertText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent), m_text(text), m_shown(InertText::lines(text)), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_shown);
}

void ElidedLabel::setText(const QString &text)
{
    // Compared with the raw text, so setting the same text again costs no new layout pass or
    // repaint.
    if (text == m_text)
        return;
    m_text = text;
    m_shown = InertText::lines(text);
    setAccessibleName(m_shown);
    updateGeometry();
    updateToolTip();
    update();
}

void ElidedLabel::setMaximumLines(int lines)
{
    // A count below 1 is taken as 1, so 0 gives a single line and layoutFor has a last line to
    // shorten.
    m_maximumLines = std::max(1, lines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_maximumLines > 1);
    policy.setVerticalPolicy(m_maximumLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

bool ElidedLabel::isElided() const
{
    return layoutFor(width()).elided;
}

QString ElidedLabel::shownText() const
{
    return layoutFor(width()).lines.join(QLatin1Char('\n'));
}

ElidedLabel::Layout ElidedLabel::layoutFor(int width) const
{
    const QFontMetrics metrics(font());
    Layout result;
    if (m_maximumLines == 1) {
        const QString shown = metrics.elidedText(m_shown, m_mode, width);
        result.lines = {shown};
        // On one line any difference from the full text means that elidedText cut something.
        result.elided = shown != m_shown;
        return result;
    }

    QTextLayout layout(m_shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int lineNumber = 0; lineNumber < m_maximumLines; ++lineNumber) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString rest = m_shown.mid(line.textStart());
        if (lineNumber == m_maximumLines - 1) {
            // The last allowed line holds whatever is left, shortened.
            const QString shown = metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
            result.lines.append(shown);
            // Judged by position, not by comparing strings, because simplified() may change the
            // spaces. With 50 characters and a last line that starts at 20 and holds 22, 42 < 50,
            // so the text counts as shortened.
            result.elided = line.textStart() + line.textLength() < m_shown.size();
            break;
        }
        // The space at which a line wrapped belongs to that line; trimming keeps it out of
        // shownText.
        result.lines.append(m_shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(m_shown) + 1;
    if (m_maximumLines == 1)
        return {width, metrics.height()};
    return {width, heightForWidth(width)};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // Room for two ellipses: a layout may squeeze the label this far.
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 2, metrics.height()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const auto lines = qsizetype(std::max<qsizetype>(1, layoutFor(width).lines.size()));
    // The gap between lines is counted, the one after the last is not: two lines with a spacing of
    // 18 and a leading of 2 need 34.
    return int(lines) * metrics.lineSpacing() - metrics.leading();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const QStringList lines = layoutFor(width()).lines;
    // Centre a single line vertically; wrapped lines start at the top.
    int y = lines.size() == 1 ? (height() - metrics.height()) / 2 : 0;
    for (const QString &line : lines) {
        painter.drawText(QRect(0, y, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         line);
        // The same step as in heightForWidth, so the lines fill the height asked for there.
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        updateToolTip();
    }
    QWidget::changeEvent(event);
}

void ElidedLabel::updateToolTip()
{
    // A shortened text can still be read whole in its tool tip.
    setToolTip(isElided() ? m_shown : QString());
}
