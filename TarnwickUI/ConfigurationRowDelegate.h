#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// Paints one row of the manager's configurations tab: the name with the
// green "active" badge, a line for each property the configuration sets, and
// for every configuration but the active one an "Activate" button and a
// delete button, drawn where the view takes their clicks. A row is as tall as
// its lines; its height is worked out without making any string.
class ConfigurationRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // "Project: p1" and so on, in the order drawn.
    static QStringList propertyLines(const QModelIndex &index);
    // Where a row of `row` draws its buttons; empty for the active one.
    static QRect activateRect(const QRect &row, const QModelIndex &index);
    static QRect deleteRect(const QRect &row, const QModelIndex &index);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The row whose button is held down, drawn pressed; -1 for none.
    void setPressed(int row, bool onDelete)
    {
        m_pressedRow = row;
        m_pressedDelete = onDelete;
    }

private:
    int m_pressedRow = -1;
    bool m_pressedDelete = false;
};
