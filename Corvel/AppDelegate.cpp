#include "Corvel/AppDelegate.h"

#include "Corvel/DependencyContainer.h"
#include "Corvel/DesktopNotification.h"
#include "Corvel/EventMonitor.h"
#include "Corvel/MenubarIconManager.h"
#include "Corvel/NoTrayHostWindow.h"
#include "Corvel/PopupWindow.h"
#include "Corvel/StatusItem.h"
#include "TarnwickUI/ManagerWindowView.h"
#include "TarnwickUI/PopoverView.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>

namespace {

// Wayland lets no window grab the pointer or choose its position.
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(ScreenArea{screen->geometry(), screen->availableGeometry()});
    return areas;
}

} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate()
{
    delete m_noTrayHostWindow;
    delete m_managerWindow;
    delete m_popover;
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_container = std::make_unique<DependencyContainer>();
    m_statusItem = new StatusItem(this);
    m_iconManager = new MenubarIconManager(*m_statusItem, m_container->stateManager(),
                                           m_container->settingsStore(), this);
    setUpPopover();
    setUpStatusButton();
    m_container->start();
    m_iconManager->update();

    QPointer<AppDelegate> self(this);
    m_eventMonitor = new EventMonitor(
        m_popover, Qt::LeftButton | Qt::RightButton, onWayland(),
        [self] {
            if (self)
                self->closeOnOutsideClick();
        },
        this);
}

void AppDelegate::applicationWillTerminate()
{
    if (m_container)
        m_container->stop();
}

void AppDelegate::setUpPopover()
{
    m_popover = new PopupWindow(!onWayland());
    m_popover->resize(popoverSize);
    QPointer<AppDelegate> self(this);
    m_popover->setView(new PopoverView(m_container->stateManager(), [self] {
        if (self)
            self->openManagerWindow();
    }));
    // However the popup closes (the toggle, a press elsewhere, Escape), the
    // monitoring ends with it.
    connect(m_popover, &PopupWindow::hidden, this, [this] {
        if (m_eventMonitor)
            m_eventMonitor->stop();
    });
}

void AppDelegate::setUpStatusButton()
{
    m_statusItem->setIconName(QStringLiteral("corvel"));
    m_statusItem->setToolTip(StatusItem::title());
    connect(m_statusItem, &StatusItem::activated, this, &AppDelegate::togglePopover);
    connect(m_statusItem, &StatusItem::showPopupRequested, this,
            [this] { showPopover(m_statusItem->lastAnchor()); });
    connect(m_statusItem, &StatusItem::openManagerRequested, this, &AppDelegate::openManagerWindow);
    connect(m_statusItem, &StatusItem::refreshRequested, this, [this] { refresh(); });
    connect(m_statusItem, &StatusItem::quitRequested, qApp, &QCoreApplication::quit);
    connect(m_statusItem, &StatusItem::noHostFound, this, &AppDelegate::reportNoTrayHost);
    connect(m_statusItem, &StatusItem::backendChanged, this, &AppDelegate::trayHostChanged);
    m_statusItem->start();
}

void AppDelegate::reportNoTrayHost()
{
    const QString advice =
        NoTrayHostWindow::advice(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), onWayland());
    qCWarning(lcTray).noquote() << "no panel shows the tray icon (there is no "
                                   "StatusNotifierItem host and no system tray); still waiting."
                                << advice;
    m_reportedNoTrayHost = true;

    if (!m_noTrayHostNotification) {
        m_noTrayHostNotification = new DesktopNotification(this);
        connect(m_noTrayHostNotification, &DesktopNotification::activated, this,
                &AppDelegate::showPopoverAsWindow);
    }
    m_noTrayHostNotification->show(NoTrayHostWindow::heading(), advice, tr("Open Corvel"));

    if (!m_noTrayHostWindow) {
        m_noTrayHostWindow = new NoTrayHostWindow(advice);
        connect(m_noTrayHostWindow, &NoTrayHostWindow::openPopupRequested, this, [this] {
            m_noTrayHostWindow->close();
            showPopoverAsWindow();
        });
        // Centred, also where no window manager places it.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), m_noTrayHostWindow->sizeHint());
            frame.moveCenter(screen->availableGeometry().center());
            m_noTrayHostWindow->move(frame.topLeft());
        }
    }
    m_noTrayHostWindow->show();
    m_noTrayHostWindow->raise();
    m_noTrayHostWindow->activateWindow();
}

void AppDelegate::trayHostChanged()
{
    if (m_statusItem->backend() == StatusItem::Backend::waiting || !m_reportedNoTrayHost)
        return;
    m_reportedNoTrayHost = false;
    qCInfo(lcTray) << "a panel shows the tray icon now";
    if (m_noTrayHostWindow)
        m_noTrayHostWindow->close();
    if (m_noTrayHostNotification)
        m_noTrayHostNotification->close();
}

bool AppDelegate::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

void AppDelegate::togglePopover(const PopupAnchor &anchor)
{
    if (isPopoverShown()) {
        closePopover();
        return;
    }
    if (m_sinceOutsideClose.isValid() && m_sinceOutsideClose.elapsed() < reopenGuardMs) {
        m_sinceOutsideClose.invalidate();
        return;
    }
    showPopover(anchor);
}

void AppDelegate::showPopover(const PopupAnchor &anchor)
{
    if (!m_popover || isPopoverShown())
        return;
    const QRect placed = PopupPlacement::place(popoverSize, anchor, QCursor::pos(), screenAreas());
    m_popover->setShownAsWindow(false);
    m_popover->setFixedSize(placed.size());
    m_popover->setGeometry(placed);
    m_popover->show();
    m_popover->raise();
    m_popover->activateWindow();
    m_eventMonitor->start();
    reloadAndUpdateIcon();
}

void AppDelegate::showPopoverFromElsewhere()
{
    if (m_statusItem->backend() == StatusItem::Backend::waiting)
        showPopoverAsWindow();
    else
        showPopover(m_statusItem->lastAnchor());
}

void AppDelegate::showPopoverAsWindow()
{
    if (!m_popover)
        return;
    if (isPopoverShown() && !m_popover->isShownAsWindow())
        closePopover();
    m_popover->setShownAsWindow(true);
    QSize size = popoverSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Room for the window manager's title bar too, so the footer shows.
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(available.size() - QSize(0, titleBarAllowance));
        QRect frame(QPoint(), size);
        frame.moveCenter(available.center());
        m_popover->move(frame.topLeft());
    }
    m_popover->setFixedSize(size);
    const bool wasShown = isPopoverShown();
    m_popover->show();
    m_popover->raise();
    m_popover->activateWindow();
    // A window stays open until closed: no outside-click monitor.
    if (!wasShown)
        reloadAndUpdateIcon();
}

void AppDelegate::closePopover()
{
    if (!m_popover)
        return;
    m_popover->close();
    m_eventMonitor->stop();
}

void AppDelegate::closeOnOutsideClick()
{
    if (!isPopoverShown())
        return;
    m_popover->close();
    m_sinceOutsideClose.start();
}

QCoro::Task<> AppDelegate::reloadAndUpdateIcon()
{
    QPointer<AppDelegate> self(this);
    co_await m_container->stateManager().reload();
    if (self)
        self->m_iconManager->update();
}

QCoro::Task<> AppDelegate::refresh()
{
    co_await m_container->stateManager().reload();
}

void AppDelegate::openManagerWindow()
{
    closePopover();
    if (m_managerWindow && m_managerWindow->isVisible()) {
        m_managerWindow->raise();
        m_managerWindow->activateWindow();
        return;
    }

    auto *window = new ManagerWindowView(m_container->stateManager());
    window->setWindowTitle(tr("Corvel"));
    window->setAccessibleName(tr("Corvel"));
    window->resize(managerWindowSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), managerWindowSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(this);
    // An earlier window that is no longer visible is replaced, not kept.
    if (m_managerWindow)
        m_managerWindow->deleteLater();
    m_managerWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == m_managerWindow)
        windowWillClose(watched);
    return QObject::eventFilter(watched, event);
}

void AppDelegate::windowWillClose(QObject *window)
{
    auto *widget = qobject_cast<QWidget *>(window);
    if (widget != m_managerWindow)
        return;
    m_managerWindow = nullptr;
    if (widget)
        widget->deleteLater();
}
