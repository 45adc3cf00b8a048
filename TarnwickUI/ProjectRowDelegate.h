#pragma once

#include <QStyledItemDelegate>

// Paints one project row of the switcher: the pin star, the project's name
// with its id beneath (or the id alone when the name says no more), each
// shortened at the end, the green "active" badge and the tinted background
// of the active project. Every row has the same height.
class ProjectRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static int rowHeight();

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
