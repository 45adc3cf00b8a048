#include "Corvel/PopupWindow.h"

#include "TarnwickUI/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

PopupWindow::PopupWindow(WindowSystem::Kind kind, QWidget *parent)
    : QWidget(parent), m_scrollArea(new QScrollArea(this)), m_kind(kind),
      m_popupFlags(
          (kind == WindowSystem::Kind::x11 ? Qt::Popup : Qt::Tool | Qt::WindowStaysOnTopHint) |
          Qt::FramelessWindowHint)
{
    setWindowFlags(m_popupFlags);
    setAccessibleName(tr("Corvel"));
    setWindowTitle(title());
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

void PopupWindow::setShownAsWindow(bool asWindow)
{
    if (m_asWindow == asWindow || isVisible())
        return;
    m_asWindow = asWindow;
    setWindowFlags(asWindow ? Qt::WindowFlags(Qt::Window) : m_popupFlags);
}

QString PopupWindow::desktopId()
{
    const QString application = QGuiApplication::desktopFileName();
    return application.isEmpty() ? QString() : application + QStringLiteral(".Popup");
}

void PopupWindow::setVisible(bool visible)
{
    // KWin lists a managed tool window as a task unless it asks not to be.
    // The window manager drops the state when the window is withdrawn, so it
    // is asked for again at each show.
    if (visible && !isVisible() && !m_asWindow && m_kind == WindowSystem::Kind::xwayland) {
        winId(); // the native window, so that its state is set before Qt maps it
        WindowSystem::keepOffTaskbar(windowHandle());
    }
    const QString popupId = desktopId();
    if (!visible || isVisible() || popupId.isEmpty()) {
        QWidget::setVisible(visible);
        return;
    }
    // Qt's Wayland plugin takes the app_id from the application's desktop file
    // name each time it maps a window, and has no other way to set it.
    const QString applicationId = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(popupId);
    QWidget::setVisible(true);
    QGuiApplication::setDesktopFileName(applicationId);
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
