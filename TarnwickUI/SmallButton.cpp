/*
 * Derives a button's size from its text and font alone, in place of the style's own size
 * calculation.
 */
#include "TarnwickUI/SmallButton.h"

#include "TarnwickUI/Theme.h"

#include <QFontMetrics>

SmallButton::SmallButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFont(Theme::font(Theme::TextStyle::callout));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SmallButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text 30 wide and 15 high gives a 48 by 23 button.
    return {metrics.horizontalAdvance(text()) + 18, metrics.height() + 8};
}
