#include "Desktop/EventMonitor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Whether a point of the screen lies on one of this program's windows: the
// popup, the menus and windows it opens over itself, the manager window.
bool onOwnWindow(const QPoint &globalPosition)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [&](const QWidget *window) {
        return window->isVisible() && window->frameGeometry().contains(globalPosition);
    });
}

} // namespace

EventMonitor::EventMonitor(Qt::MouseButtons mask, bool watchFocusLoss,
                           std::function<void()> handler, QObject *parent)
    : QObject(parent), m_mask(mask), m_watchFocusLoss(watchFocusLoss), m_handler(std::move(handler))
{
}

EventMonitor::~EventMonitor()
{
    stop();
}

void EventMonitor::start()
{
    stop();
    qApp->installEventFilter(this);
    if (m_watchFocusLoss) {
        m_hadFocus = QGuiApplication::applicationState() == Qt::ApplicationActive;
        m_stateConnection = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                    &EventMonitor::applicationStateChanged);
    }
    m_installed = true;
}

void EventMonitor::stop()
{
    if (!m_installed)
        return;
    qApp->removeEventFilter(this);
    disconnect(m_stateConnection);
    m_installed = false;
}

bool EventMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress &&
        event->type() != QEvent::NonClientAreaMouseButtonPress)
        return false;
    // Each press reaches the window and then the widget; the widget is enough.
    const auto *press = static_cast<QMouseEvent *>(event);
    if (!watched->isWidgetType() || !(press->button() & m_mask))
        return false;
    // While the popup grabs the pointer, a press in another program is
    // delivered to the popup too: where the press happened decides, not who
    // receives it. A press on a menu the popup opened (a project's "Pin") or
    // on any other window of ours is not a press elsewhere.
    if (!onOwnWindow(press->globalPosition().toPoint()))
        m_handler();
    return false;
}

void EventMonitor::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive) {
        m_hadFocus = true;
        return;
    }
    if (m_hadFocus)
        m_handler();
}
