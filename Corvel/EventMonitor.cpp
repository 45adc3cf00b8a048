/*
 * Filters all of the application's events while installed and calls the handler for a matching
 * press outside the popup or, if asked to, when the application stops being active. start() and
 * stop() may be called in any order and repeatedly. The filter never swallows an event, so what
 * was pressed still gets its press.
 */
#include "Corvel/EventMonitor.h"

#include <QGuiApplication>
#include <QMouseEvent>

EventMonitor::EventMonitor(QWidget *popup, Qt::MouseButtons mask, bool watchFocusLoss,
                           std::function<void()> handler, QObject *parent)
    : QObject(parent), m_popup(popup), m_mask(mask), m_watchFocusLoss(watchFocusLoss),
      m_handler(std::move(handler))
{
}

EventMonitor::~EventMonitor()
{
    stop();
}

void EventMonitor::start()
{
    // Without this a second start() would connect the state signal twice and lose the handle to
    // the first connection.
    stop();
    qApp->installEventFilter(this);
    if (m_watchFocusLoss) {
        // An application that is already active gets no signal saying so, so the present state is
        // read here.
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
    auto *widget = qobject_cast<QWidget *>(watched);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (!widget || !(press->button() & m_mask))
        return false;
    // A grabbed press elsewhere is delivered to the popup itself: where the
    // press happened decides, not who receives it.
    const bool onPopup = m_popup && m_popup->isVisible() && widget->window() == m_popup &&
                         m_popup->frameGeometry().contains(press->globalPosition().toPoint());
    // A destroyed popup leaves m_popup null, and every matching press on a widget then counts as
    // outside.
    if (!onPopup)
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
