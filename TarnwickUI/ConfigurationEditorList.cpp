/*
 * Turns clicks, keys and context menus on painted rows into two signals, activateRequested and
 * deleteRequested, each carrying a configuration's name; the model itself is only read here. A
 * mouse press stores the button and row it hit, and the release acts only if it lands on the same
 * pair. Release and keyboard both end in request(), which refuses the active configuration, while
 * the context menu makes that check itself and emits directly. Hit tests, repaints and the menu's
 * position all rest on rowRect().
 */
#include "TarnwickUI/ConfigurationEditorList.h"

#include "Models/InertText.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ConfigurationRowDelegate.h"
#include "TarnwickUI/RowListAccessible.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

ConfigurationEditorList::ConfigurationEditorList(ConfigurationListModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new ConfigurationRowDelegate(this))
{
    RowListAccessible::install("ConfigurationEditorList");
    // The tab's texts keep the context they had as widgets, and so their German.
    setAccessibleName(QCoreApplication::translate("ConfigurationEditorView", "Configurations"));
    setModel(model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No selection does not mean no current row: the current index still moves, and the keys act
    // on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Rows differ in height: laid out in batches, so that a long list opens
    // with its first rows at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
}

// Viewport coordinates shift with scrolling and layout, so callers ask for the rectangle afresh
// each time and keep none.
QRect ConfigurationEditorList::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

QRect ConfigurationEditorList::activateRect(int row) const
{
    return ConfigurationRowDelegate::activateRect(rowRect(row), m_model->index(row));
}

QRect ConfigurationEditorList::deleteRect(int row) const
{
    return ConfigurationRowDelegate::deleteRect(rowRect(row), m_model->index(row));
}

// Off the rows, *row becomes -1; on a row but beside its buttons, *row is still set and the result
// is 0. A button the row lacks has an empty rectangle, which contains no point.
int ConfigurationEditorList::buttonAt(const QPoint &point, int *row) const
{
    const QModelIndex index = indexAt(point);
    *row = index.isValid() ? index.row() : -1;
    if (!index.isValid())
        return 0;
    if (activateRect(index.row()).contains(point))
        return 1;
    if (deleteRect(index.row()).contains(point))
        return 2;
    return 0;
}

void ConfigurationEditorList::request(int row, bool remove)
{
    const QModelIndex index = m_model->index(row);
    // The active configuration can be neither activated again nor deleted here.
    if (!index.isValid() || index.data(ConfigurationListModel::IsActiveRole).toBool())
        return;
    // The name is copied before the signal goes out, so it stays good even if a receiver changes
    // the model.
    const QString name = m_model->nameAt(row);
    if (remove)
        emit deleteRequested(name);
    else
        emit activateRequested(name);
}

void ConfigurationEditorList::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // m_pressedRow is written even when no button was hit, so it means something only while
    // m_pressedButton is not 0. Pressing delete on row 3 gives 2 and 3, and the delegate gets (3,
    // true); pressing beside the buttons gives it (-1, false).
    m_pressedButton = buttonAt(event->position().toPoint(), &m_pressedRow);
    m_delegate->setPressed(m_pressedButton ? m_pressedRow : -1, m_pressedButton == 2);
    if (m_pressedButton)
        viewport()->update(rowRect(m_pressedRow));
}

void ConfigurationEditorList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressedButton)
        return;
    // Activate pressed on row 2 and released on Activate of row 3 matches in button but not in
    // row, so nothing is requested.
    int row = -1;
    const int button = buttonAt(event->position().toPoint(), &row);
    const int pressedRow = m_pressedRow;
    const bool remove = m_pressedButton == 2;
    // A button acts when released where it was pressed, as a push button does.
    const bool acts = button == m_pressedButton && row == pressedRow;
    // The pressed state is cleared before request(), whose receivers may open a dialog or change
    // the list; the local copies carry what is still needed.
    m_pressedButton = 0;
    m_pressedRow = -1;
    m_delegate->setPressed(-1, false);
    viewport()->update(rowRect(pressedRow));
    if (acts)
        request(pressedRow, remove);
}

// Replaces QListView's own handling: the second press is stored like the first, so the release
// that follows can act again.
void ConfigurationEditorList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a button is two presses of it, not an item's activation.
    mousePressEvent(event);
}

// These keys are consumed even when request() refuses the active configuration; with a modifier
// held, they go to QListView like the others.
void ConfigurationEditorList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            request(current.row(), false);
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            request(current.row(), true);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void ConfigurationEditorList::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click means the row under the pointer, the menu key the current row, wherever the
    // pointer is.
    QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid() || index.data(ConfigurationListModel::IsActiveRole).toBool())
        return;
    const int row = index.row();
    const QString name = m_model->nameAt(row);
    // As the row paints it, and with its '&' shown rather than taken for a
    // shortcut letter.
    const QString shown = InertText::oneLine(name).replace(u'&', QStringLiteral("&&"));
    // popup() returns at once, so rows may change while the menu is open. The actions therefore
    // hold the name by value, not the row number, and the menu deletes itself on closing.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("configurationMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(
        QCoreApplication::translate("ConfigurationEditorView", "Activate configuration %1")
            .arg(shown),
        this, [this, name] { emit activateRequested(name); });
    menu->addAction(
        QCoreApplication::translate("ConfigurationEditorView", "Delete configuration %1")
            .arg(shown),
        this, [this, name] { emit deleteRequested(name); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : viewport()->mapToGlobal(rowRect(row).center());
    menu->popup(at);
}

void ConfigurationEditorList::focusInEvent(QFocusEvent *event)
{
    // Taken before the base class runs, since that may set a current row itself.
    const QModelIndex before = currentIndex();
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(
            event->reason() == Qt::BacktabFocusReason ? m_model->rowCount() - 1 : 0));
    // Announced here only if gaining focus left the current row as it was. An empty list also
    // passes this test, with no current row.
    if (currentIndex() == before)
        RowListAccessible::announceCurrentRow(this);
}

void ConfigurationEditorList::dataChanged(const QModelIndex &topLeft,
                                          const QModelIndex &bottomRight, const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A switch keeps every row's lines; a rewritten file may add or drop one,
    // and only then is the list laid out again.
    QStyleOptionViewItem option;
    // The view's own option carries the font and style that sizeHint() has to measure with.
    initViewItemOption(&option);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (m_delegate->sizeHint(option, index).height() != visualRect(index).height()) {
            // One layout pass covers the whole list, so the first row whose height differs ends
            // the search.
            scheduleDelayedItemsLayout();
            return;
        }
    }
}
