#include "Corvel/PopupWindow.h"

#include "TarnwickUI/Theme.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

PopupWindow::PopupWindow(bool grabsPointer, QWidget *parent)
    : QWidget(parent, (grabsPointer ? Qt::Popup : Qt::Tool | Qt::WindowStaysOnTopHint) |
                          Qt::FramelessWindowHint),
      m_scrollArea(new QScrollArea(this))
{
    setAccessibleName(tr("Corvel"));
    setWindowTitle(tr("Corvel"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the view's controls are.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    Theme::applyAppearance(this);
}

void PopupWindow::setView(QWidget *view)
{
    m_scrollArea->setWidget(view);
}

QWidget *PopupWindow::view() const
{
    return m_scrollArea->widget();
}

void PopupWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit hidden();
}
