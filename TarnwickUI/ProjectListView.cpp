/*
 * Turns mouse and keyboard input on one group of project rows into signals that carry a project
 * id, and leaves the switching, pinning and moving between groups to whoever is connected. The
 * height follows the model: a reset sets it again and hides an empty list. Presses on the star are
 * kept from the base class, so they end in a pin request and not in a click on the row. Whenever
 * the focus or the focused row changes, the surrounding scroll areas are asked to follow.
 */
#include "TarnwickUI/ProjectListView.h"

#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/ProjectRowDelegate.h"
#include "TarnwickUI/RowListAccessible.h"
#include "TarnwickUI/ScrollReveal.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

ProjectListView::ProjectListView(ProjectListModel *model, const QString &accessibleName,
                                 QWidget *parent)
    : QListView(parent), m_model(model)
{
    RowListAccessible::install("ProjectListView");
    setAccessibleName(accessibleName);
    setModel(model);
    setItemDelegate(new ProjectRowDelegate(this));
    // Holds because the delegate gives all rows the same height; the view may then measure one row
    // and place thousands from it.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows paint their own backgrounds on the column's.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit projectClicked(m_model->projectIdAt(index.row()));
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = indexAt(position);
        if (index.isValid())
            emit contextMenuRequested(m_model->projectIdAt(index.row()),
                                      viewport()->mapToGlobal(position));
    });
    // Connected after setModel(), so the view's own reset, which clears the current row, has run
    // before this picks a new one. The other way round the choice would be lost.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        updateHeight();
        // A new list (the filter changed) starts at its first row, so that
        // Enter always has a row to switch to.
        if (hasFocus() && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0));
    });
    updateHeight();
}

QString ProjectListView::pinActionText(bool pinned)
{
    return pinned ? tr("Unpin (Ctrl+P)") : tr("Pin (Ctrl+P)");
}

QSize ProjectListView::sizeHint() const
{
    return {QListView::sizeHint().width(), m_model->rowCount() * ProjectRowDelegate::rowHeight()};
}

void ProjectListView::updateHeight()
{
    // Three rows of 38 pixels make a list 114 pixels high. With no rows it is hidden, so that it
    // takes neither layout spacing nor a Tab stop.
    setFixedHeight(m_model->rowCount() * ProjectRowDelegate::rowHeight());
    setVisible(m_model->rowCount() > 0);
}

void ProjectListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        emit projectClicked(m_model->projectIdAt(currentIndex().row()));
        return;
    }
    if (event->keyCombination() == pinShortcut && currentIndex().isValid()) {
        emit pinToggleRequested(m_model->projectIdAt(currentIndex().row()));
        return;
    }
    // No current row counts as -1. Up then leaves the list, and in an empty list Down does too,
    // because the last row is also -1. With three rows, Down on row 1 goes to the base class and
    // moves to row 2; Down on row 2 leaves.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (event->modifiers() == Qt::NoModifier &&
        ((event->key() == Qt::Key_Up && row <= 0) ||
         (event->key() == Qt::Key_Down && row == m_model->rowCount() - 1))) {
        emit leaveRequested(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QListView::keyPressEvent(event);
}

void ProjectListView::wheelEvent(QWheelEvent *event)
{
    // The list is never taller than its rows: the column scrolls, not the list.
    event->ignore();
}

int ProjectListView::pinButtonRowAt(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    // Both the point and visualRect() are in viewport coordinates, so they compare without
    // mapping.
    if (!index.isValid() ||
        !ProjectRowDelegate::pinButtonRect(visualRect(index)).contains(position))
        return -1;
    return index.row();
}

void ProjectListView::mousePressEvent(QMouseEvent *event)
{
    // Any button but the left gives -1 and takes the normal path of the base class.
    m_pressedPinRow =
        event->button() == Qt::LeftButton ? pinButtonRowAt(event->position().toPoint()) : -1;
    if (m_pressedPinRow < 0) {
        QListView::mousePressEvent(event);
        return;
    }
    // A press on the star is not the start of a switch.
    event->accept();
}

void ProjectListView::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is used up here whatever happens next, so a later release cannot pin with an old
    // row.
    const int pressed = std::exchange(m_pressedPinRow, -1);
    if (pressed < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Press and release must hit the star of the same row: down on row 2 and up on row 3 does
    // nothing, which lets the user back out.
    if (event->button() == Qt::LeftButton && pinButtonRowAt(event->position().toPoint()) == pressed)
        emit pinToggleRequested(m_model->projectIdAt(pressed));
}

bool ProjectListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Over the star the tip tells what the button does; elsewhere the base class shows the
        // model's tooltip. The rectangle passed along makes the tip vanish when the pointer leaves
        // the star.
        if (pinButtonRowAt(help->pos()) >= 0) {
            QToolTip::showText(help->globalPos(), pinActionText(m_model->isStarred()), viewport(),
                               ProjectRowDelegate::pinButtonRect(visualRect(indexAt(help->pos()))));
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void ProjectListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // Moving through the rows with the keyboard scrolls the region and the
    // column to follow.
    if (current.isValid() && hasFocus())
        ScrollReveal::revealFocus(this);
}

void ProjectListView::focusInEvent(QFocusEvent *event)
{
    // Remembered to tell below whether the focus itself chose a row.
    const QModelIndex before = currentIndex();
    QListView::focusInEvent(event);
    // Shift+Tab comes from below and starts at the last row, other ways in at the first. A row
    // that is already current is kept.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(
            event->reason() == Qt::BacktabFocusReason ? m_model->rowCount() - 1 : 0));
    // Back on the row it was on: a new row tells itself.
    if (currentIndex() == before)
        RowListAccessible::announceCurrentRow(this);
    ScrollReveal::revealFocus(this);
}
