#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>
#include <QPointer>

class QAbstractItemModel;
class QListView;

// What assistive technology reads of one of our lists of rows: the list and
// a list item per row. Qt's own item view accessibility says a list's current
// row has the focus even while the keyboard is elsewhere (the filter above
// it), so several objects claim it at once. Here exactly one does: the
// current row while its list has the focus, else the focused widget itself.
class RowListAccessible : public QAccessibleWidget {
public:
    explicit RowListAccessible(QListView *view);
    ~RowListAccessible() override;

    // Lists of the class named (its Q_OBJECT name) are read this way from
    // now on. Call from the list's constructor.
    static void install(const char *className);
    // Tells assistive technology the current row has the focus: for a list
    // that takes the focus back with its current row unchanged, which Qt
    // only announces when the row changes.
    static void announceCurrentRow(QListView *view);

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QListView *view() const;
    void watch(QAbstractItemModel *model) const;
    void forgetRows() const;

    mutable QHash<int, QAccessible::Id> m_rows;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QList<QMetaObject::Connection> m_connections;
};
