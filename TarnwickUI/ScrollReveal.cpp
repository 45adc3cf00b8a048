/*
 * Walks up a widget's parents and scrolls each scroll area whose content holds it until the
 * focused part shows.
 */
#include "TarnwickUI/ScrollReveal.h"

#include <QScrollArea>
#include <QVariant>
#include <QWidget>

namespace ScrollReveal {

void revealFocus(QWidget *widget)
{
    QRect focus = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // Without a usable cursor rectangle inside the widget, the whole widget is revealed.
    if (!focus.isValid() || focus.isEmpty() || !widget->rect().intersects(focus))
        focus = widget->rect();
    for (QWidget *ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(ancestor);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // Mapped afresh for each area: an inner one may just have scrolled.
        const QRect inContent(widget->mapTo(area->widget(), focus.topLeft()), focus.size());
        const QPoint centre = inContent.center();
        // The margins reach from the centre past both edges: a height of 40 gives 21 each way.
        area->ensureVisible(centre.x(), centre.y(), inContent.width() / 2 + 1,
                            inContent.height() / 2 + 1);
    }
}

} // namespace ScrollReveal
