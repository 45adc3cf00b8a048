/*
 * Presents a QListView to assistive technology as a list with one child per row. A factory
 * installed with Qt answers for the registered class names, and the list's interface then makes a
 * row's interface when that child is first asked for. Rows are registered with QAccessible and
 * cached by row number, and the cache is emptied when the model reports that places have changed,
 * since a number could then stand for another row. Focus is worked out from the view at the moment
 * of asking, so list and current row do not both claim it.
 */
#include "TarnwickUI/RowListAccessible.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QSet>

namespace {

QSet<QString> &listClasses()
{
    // Built on first use, so registering a class does not depend on the order in which statics are
    // initialised.
    static QSet<QString> classes;
    return classes;
}

// One row of the list: named as the model names it for assistive technology.
class RowAccessible : public QAccessibleInterface {
public:
    RowAccessible(QListView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    // The persistent index follows its row when others are inserted or removed before it, and
    // gives -1 once the row itself is gone.
    int row() const { return m_index.row(); }
    const QListView *view() const { return m_view; }

    // A client may hold this interface after the view or the row has gone: the QPointer then turns
    // null or the index invalid, so text(), rect() and state() check here before they touch
    // either.
    bool isValid() const override { return m_view && m_view->model() && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override
    {
        // Looked up on each call and not stored, so the row holds no pointer that could outlive
        // the list's interface.
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name: {
            // The model may give a fuller name for reading aloud; without one the displayed text
            // serves.
            const QString name = m_index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    // On the screen, where the row is drawn.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is in viewport coordinates. With the viewport's corner at (100, 200) on the
        // screen, a row drawn at (0, 40) is reported at (100, 240). A null rectangle is passed on
        // without a screen position.
        const QRect drawn = m_view->visualRect(m_index);
        return drawn.isNull() ? drawn
                              : drawn.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // A row the scrolling region (or the list's own viewport) keeps out
        // of sight is not showing.
        state.invisible = !m_view->isVisible() || !m_view->viewport()->visibleRegion().intersects(
                                                      m_view->visualRect(m_index));
        const Qt::ItemFlags flags = m_index.flags();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        state.focusable = !state.disabled;
        // The one place the keyboard is: this row, only while its list has it.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        // Both must allow it: in a list without selection no row is offered as selectable,
        // whatever its flags say.
        if (m_view->selectionMode() != QAbstractItemView::NoSelection &&
            (flags & Qt::ItemIsSelectable)) {
            state.selectable = true;
            state.selected = m_view->selectionModel()->isSelected(m_index);
            state.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            state.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        const QVariant check = m_index.data(Qt::CheckStateRole);
        // A model that returns nothing for this role has rows without a check box. A partly
        // checked row (1) differs from Qt::Checked (2) and reads as unchecked.
        if (check.isValid()) {
            state.checkable = true;
            state.checked = check.toInt() == Qt::Checked;
        }
        return state;
    }

private:
    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

QAccessibleInterface *listFactory(const QString &className, QObject *object)
{
    // Asked with the most derived class first: only lists registered by
    // their own class name, never a subclass of theirs by chance.
    if (!object || !object->isWidgetType() || className != object->metaObject()->className() ||
        !listClasses().contains(className))
        return nullptr;
    // A registered name on something other than a list view gives null, which leaves the object to
    // Qt's other factories.
    if (auto *view = qobject_cast<QListView *>(object))
        return new RowListAccessible(view);
    return nullptr;
}

} // namespace

RowListAccessible::RowListAccessible(QListView *view) : QAccessibleWidget(view, QAccessible::List)
{
}

RowListAccessible::~RowListAccessible()
{
    // QAccessible owns the registered rows and would keep them after the list's interface has
    // gone.
    forgetRows();
    // The connections are tied to the view, not to this object, so they would outlast it and call
    // forgetRows() on freed memory.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

void RowListAccessible::install(const char *className)
{
    // The initialiser runs once, so the factory is installed once however many lists call this; a
    // name given twice is kept once by the set.
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    Q_UNUSED(installed);
    listClasses().insert(QString::fromLatin1(className));
}

void RowListAccessible::announceCurrentRow(QListView *view)
{
    if (!QAccessible::isActive() || !view->hasFocus() || !view->currentIndex().isValid())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    // The child number is the row number, as child() expects, so the event is resolved to the row
    // and not to the list.
    event.setChild(view->currentIndex().row());
    QAccessible::updateAccessibility(&event);
}

QListView *RowListAccessible::view() const
{
    return static_cast<QListView *>(widget());
}

QAccessible::State RowListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // With a current row, the row is where the keyboard is, not the list.
    if (state.focused && view()->currentIndex().isValid())
        state.focused = false;
    return state;
}

int RowListAccessible::childCount() const
{
    const QAbstractItemModel *model = view()->model();
    // Counted under the root index, the same parent that child() uses, so the numbers 0 to count -
    // 1 match the rows shown.
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface *RowListAccessible::child(int index) const
{
    QAbstractItemModel *model = view()->model();
    if (!model || index < 0 || index >= childCount())
        return nullptr;
    // Must come before the lookup: if the view has been given another model, this drops the old
    // model's rows, which would otherwise be found under the same numbers.
    watch(model);
    if (const auto known = m_rows.constFind(index); known != m_rows.constEnd())
        return QAccessible::accessibleInterface(known.value());
    auto *row =
        new RowAccessible(view(), model->index(index, view()->modelColumn(), view()->rootIndex()));
    // Registering hands the row to QAccessible; only its id is kept here, and forgetRows() deletes
    // the row through that id.
    m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int RowListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *row = dynamic_cast<const RowAccessible *>(child);
    // An interface of another kind fails the cast, and a row of another list fails the view check;
    // both give -1.
    return row && row->view() == view() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface *RowListAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

// The rows are known by their place in the list: whenever the places change,
// they are made afresh when next asked for.
void RowListAccessible::watch(QAbstractItemModel *model) const
{
    // The QPointer turns null when its model is destroyed, so a new model at the same address
    // still counts as a change.
    if (m_model == model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    forgetRows();
    m_model = model;
    const auto forget = [this] { forgetRows(); };
    m_connections = {
        QObject::connect(model, &QAbstractItemModel::modelReset, view(), forget),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view(), forget),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view(), forget),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, view(), forget),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view(), forget),
    };
}

void RowListAccessible::forgetRows() const
{
    // The cache is emptied before the first deletion, so a request arriving meanwhile cannot find
    // an id that is about to be deleted.
    const QHash<int, QAccessible::Id> rows = std::exchange(m_rows, {});
    for (const QAccessible::Id id : rows)
        QAccessible::deleteAccessibleInterface(id);
}
