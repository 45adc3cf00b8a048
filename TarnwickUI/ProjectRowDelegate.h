#pragma once

#include <QStyledItemDelegate>

// Paints one project row of the switcher: the project's name with its id
// beneath (or the id alone when the name says no more), each shortened at the
// end, the green "active" badge, the tinted background of the active project
// and, at the row's end, the pin button: a filled star on a pinned row, an
// outlined one on the row under the pointer and on the current row. The text
// starts at the same place on every row, pinned or not. Every row has the
// same height.
class ProjectRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight();
    // Where the pin button of a row is drawn and takes clicks.
    static QRect pinButtonRect(const QRect &row);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
