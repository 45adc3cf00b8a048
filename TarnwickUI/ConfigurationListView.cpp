/*
 * Shows the configuration rows in a widget whose height is fixed from the row count, and turns a
 * click or a key press on the current row into configurationClicked with that row's name. The
 * height is worked out at construction and again on a model reset, which is enough because the
 * model changes its number of rows by reset alone. Gaining focus, or moving the current row while
 * focused, passes through ScrollReveal.
 */
#include "TarnwickUI/ConfigurationListView.h"

#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ProjectRowDelegate.h"
#include "TarnwickUI/RowListAccessible.h"
#include "TarnwickUI/ScrollReveal.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

ConfigurationListView::ConfigurationListView(ConfigurationListModel *model, QWidget *parent)
    : QListView(parent), m_model(model)
{
    RowListAccessible::install("ConfigurationListView");
    setAccessibleName(tr("Configurations"));
    setModel(model);
    setItemDelegate(new ProjectRowDelegate(this));
    // The view may measure one row and use its height for the others, so a delegate set here has
    // to keep rows equally high.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Nothing gets selected. The keyboard works on the current index, which exists without a
    // selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows paint their own backgrounds on the popup's.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        emit configurationClicked(m_model->nameAt(index.row()));
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ConfigurationListView::updateHeight);
    updateHeight();
}

QRect ConfigurationListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

int ConfigurationListView::shownRows() const
{
    return std::min(m_model->rowCount(), visibleRowBound);
}

QSize ConfigurationListView::sizeHint() const
{
    return {QListView::sizeHint().width(), shownRows() * ProjectRowDelegate::rowHeight()};
}

void ConfigurationListView::updateHeight()
{
    // Ten rows give the height of six and three rows that of three. With no rows the widget is
    // hidden as well, so the layout leaves no gap for it.
    setFixedHeight(shownRows() * ProjectRowDelegate::rowHeight());
    setVisible(m_model->rowCount() > 0);
}

void ConfigurationListView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        currentIndex().isValid()) {
        // These keys end here; the base class gets the others, among them the arrows that move the
        // current row.
        emit configurationClicked(m_model->nameAt(currentIndex().row()));
        return;
    }
    QListView::keyPressEvent(event);
}

void ConfigurationListView::wheelEvent(QWheelEvent *event)
{
    // A list that shows all its rows leaves the wheel to the popup.
    if (m_model->rowCount() <= visibleRowBound) {
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}

void ConfigurationListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // The current row can also change while focus is elsewhere, and that must not scroll what
    // surrounds the list.
    if (current.isValid() && hasFocus())
        ScrollReveal::revealFocus(this);
}

void ConfigurationListView::focusInEvent(QFocusEvent *event)
{
    // Taken before the base class handles the event, since a current row may be set there or
    // below, and the comparison further down needs the state from before both.
    const QModelIndex before = currentIndex();
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(
            event->reason() == Qt::BacktabFocusReason ? m_model->rowCount() - 1 : 0));
    // Back on the row it was on: a new row tells itself.
    if (currentIndex() == before)
        RowListAccessible::announceCurrentRow(this);
    ScrollReveal::revealFocus(this);
}
