/*
 * Shows one project group at its full height and turns clicks, keys and context menu requests into
 * signals that carry a project id. Row indexes stay inside the view, so receivers are not affected
 * by regrouping. Each model reset runs updateHeight, which makes the surrounding layout give the
 * list the room it needs. Scrolling is left to the enclosing scroll area, both for the wheel and
 * for keyboard movement.
 */
#include "TarnwickUI/ProjectListView.h"

#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/ProjectRowDelegate.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

ProjectListView::ProjectListView(ProjectListModel *model, const QString &accessibleName,
                                 QWidget *parent)
    : QListView(parent), m_model(model)
{
    setAccessibleName(accessibleName);
    setModel(model);
    setItemDelegate(new ProjectRowDelegate(this));
    // Lets the view measure one row and reuse the result, which matters with thousands of projects
    // and relies on the delegate's constant row height.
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
        // A press beside the rows gives an invalid index and opens no menu.
        const QModelIndex index = indexAt(position);
        if (index.isValid())
            emit contextMenuRequested(m_model->projectIdAt(index.row()),
                                      viewport()->mapToGlobal(position));
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ProjectListView::updateHeight);
    updateHeight();
}

QRect ProjectListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

QSize ProjectListView::sizeHint() const
{
    return {QListView::sizeHint().width(), m_model->rowCount() * ProjectRowDelegate::rowHeight()};
}

void ProjectListView::updateHeight()
{
    // With a row height of 26, five rows fix the list at 130 pixels.
    setFixedHeight(m_model->rowCount() * ProjectRowDelegate::rowHeight());
    // An empty group is hidden so that it takes no layout spacing either.
    setVisible(m_model->rowCount() > 0);
}

void ProjectListView::keyPressEvent(QKeyEvent *event)
{
    // Without a current row the key goes on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        emit projectClicked(m_model->projectIdAt(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

// An ignored wheel event is passed on to the parent widget.
void ProjectListView::wheelEvent(QWheelEvent *event)
{
    // The list is never taller than its rows: the column scrolls, not the list.
    event->ignore();
}

void ProjectListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // Moving through the rows with the keyboard scrolls the column to follow.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scrollArea = qobject_cast<QScrollArea *>(ancestor)) {
            const QRect row = visualRect(current);
            // ensureVisible expects coordinates of the scrolled content, so the row's centre is
            // mapped from the viewport first. The vertical margin of one row height then brings
            // the whole row into sight.
            const QPoint centre = viewport()->mapTo(scrollArea->widget(), row.center());
            scrollArea->ensureVisible(centre.x(), centre.y(), 0, row.height());
            return;
        }
    }
}
