#include "Corvel/AppDelegate.h"

#include "Corvel/ContextNotifier.h"
#include "Corvel/DependencyContainer.h"
#include "Corvel/MenubarIconManager.h"
#include "Corvel/NoTrayHostWindow.h"
#include "Corvel/PopupWindow.h"
#include "Corvel/ThemeScheme.h"
#include "Desktop/DesktopColorScheme.h"
#include "Desktop/DesktopNotification.h"
#include "Desktop/EventMonitor.h"
#include "Desktop/HyprlandPlacement.h"
#include "Desktop/SecretClipboard.h"
#include "Desktop/SessionEvents.h"
#include "Desktop/StatusItem.h"
#include "Desktop/SwayPlacement.h"
#include "Desktop/WindowSystem.h"
#include "Models/Logging.h"
#include "TarnwickUI/ManagerWindowView.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

namespace {

// Wayland lets no window grab the pointer or choose its position, and
// through Xwayland the popup grabs nothing either.
bool inWaylandSession()
{
    return WindowSystem::kind() != WindowSystem::Kind::x11;
}

// Moves the window so that a frame of the size sits in the middle of the
// primary screen's free area, also where no window manager places it.
void centreOnPrimaryScreen(QWidget *window, QSize size)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

// Shows the window, or brings it to the front when it is open already.
void present(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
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

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    m_container = std::make_unique<DependencyContainer>();
    m_secretClipboard = new SecretClipboard(this);
    m_statusItem = new StatusItem(this);
    // The stand-in tray icon's menu in the popup's colours.
    m_statusItem->setMenuStyle([](QMenu *menu) { Theme::applyAppearance(menu); });
    m_iconManager = new MenubarIconManager(*m_statusItem, m_container->stateManager(),
                                           m_container->settingsStore(), this);
    auto *contextNotifier =
        new ContextNotifier(m_container->stateManager(), m_container->settingsStore(), this);
    connect(contextNotifier, &ContextNotifier::openRequested, this,
            &AppDelegate::showPopupFromElsewhere);
    connect(contextNotifier, &ContextNotifier::signInRequested, this, [this](bool cli) {
        AuthStateManager &state = m_container->stateManager();
        if (cli)
            state.triggerLogin();
        else
            state.renewADCSignIn();
    });
    // After a suspend or without network for a while, tokens may have run
    // out or a check may have found nothing but the missing network.
    auto *sessionEvents = new SessionEvents(QDBusConnection::systemBus(), this);
    for (auto event : {&SessionEvents::resumed, &SessionEvents::networkConnected})
        connect(sessionEvents, event, &m_container->stateManager(),
                &AuthStateManager::checkCredentialsSoon);
    followColorScheme();
    setUpPopup();
    setUpStatusButton();
    m_container->start();
    m_iconManager->update();

    QPointer<AppDelegate> self(this);
    m_popup.outsideClickMonitor = new EventMonitor(
        Qt::LeftButton | Qt::RightButton, inWaylandSession(),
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

void AppDelegate::followColorScheme()
{
    // The status item's watcher of the desktop's preference: the popup and
    // the icon follow the same one.
    const DesktopColorScheme *colorScheme = m_statusItem->colorScheme();
    Theme::setScheme(ThemeScheme::forPreference(colorScheme->preference()));
    connect(colorScheme, &DesktopColorScheme::changed, this,
            [this](std::optional<DesktopColorScheme::Scheme> preference) {
                Theme::setScheme(ThemeScheme::forPreference(preference));
                // The popup takes it at once, or when it closes, so that
                // nothing changes under the user's hand; an open manager
                // window is built again in its place.
                if (isPopupShown())
                    m_popup.viewOutdated = true;
                else if (m_popup.window && m_popup.window->view())
                    buildPopupView();
                if (m_managerWindow && m_managerWindow->isVisible())
                    rebuildManagerWindow();
            });
}

void AppDelegate::setUpPopup()
{
    m_popup.window = std::make_unique<PopupWindow>(WindowSystem::kind());
    if (WindowSystem::kind() == WindowSystem::Kind::wayland && SwayPlacement::available())
        m_popup.swayPlacement = new SwayPlacement(PopupWindow::desktopId(), this);
    else if (WindowSystem::kind() == WindowSystem::Kind::wayland && HyprlandPlacement::available())
        m_popup.hyprlandPlacement = new HyprlandPlacement(PopupWindow::desktopId(), this);
    m_popup.window->resize(popupSize);
    // The view is built when the popup first opens: the start draws only the
    // status item, and a tray that is never opened holds no popup.
    // However the popup closes (the toggle, a press elsewhere, Escape), the
    // monitoring ends with it.
    connect(m_popup.window.get(), &PopupWindow::hidden, this, [this] {
        if (m_popup.outsideClickMonitor)
            m_popup.outsideClickMonitor->stop();
        if (m_popup.swayPlacement)
            m_popup.swayPlacement->cancel();
        if (m_popup.hyprlandPlacement)
            m_popup.hyprlandPlacement->cancel();
        if (std::exchange(m_popup.viewOutdated, false))
            QTimer::singleShot(0, this, &AppDelegate::buildPopupView);
    });
}

void AppDelegate::ensurePopupView()
{
    if (m_popup.window && !m_popup.window->view())
        buildPopupView();
}

void AppDelegate::buildPopupView()
{
    if (!m_popup.window)
        return;
    Theme::applyAppearance(m_popup.window.get());
    QPointer<AppDelegate> self(this);
    // The earlier view, if any, goes with it.
    m_popup.window->setView(new PopupView(m_container->stateManager(), *m_secretClipboard, [self] {
        if (self)
            self->openManagerWindow();
    }));
}

void AppDelegate::setUpStatusButton()
{
    m_statusItem->setIconName(QStringLiteral("corvel"));
    m_statusItem->setToolTip(StatusItem::title());
    connect(m_statusItem, &StatusItem::activated, this, &AppDelegate::togglePopup);
    // Unlike activated, this request never closes a popup that is already open; the last known
    // anchor is used.
    connect(m_statusItem, &StatusItem::showPopupRequested, this,
            [this] { showPopup(m_statusItem->lastAnchor()); });
    connect(m_statusItem, &StatusItem::openManagerRequested, this, &AppDelegate::openManagerWindow);
    connect(m_statusItem, &StatusItem::refreshRequested, this, [this] { refresh(); });
    connect(m_statusItem, &StatusItem::quitRequested, qApp, &QCoreApplication::quit);
    connect(m_statusItem, &StatusItem::noHostFound, this, &AppDelegate::reportNoTrayHost);
    connect(m_statusItem, &StatusItem::backendChanged, this, &AppDelegate::trayHostChanged);
    // Last, so that a signal sent while starting, such as noHostFound, already has its receiver.
    m_statusItem->start();
}

void AppDelegate::reportNoTrayHost()
{
    const QString advice =
        NoTrayHostWindow::advice(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), inWaylandSession());
    qCWarning(lcTray).noquote() << "no panel shows the tray icon (there is no "
                                   "StatusNotifierItem host and no system tray); still waiting."
                                << advice;
    m_reportedNoTrayHost = true;

    if (!m_noTrayHostNotification) {
        m_noTrayHostNotification = new DesktopNotification(this);
        connect(m_noTrayHostNotification, &DesktopNotification::activated, this,
                &AppDelegate::showPopupAsWindow);
    }
    m_noTrayHostNotification->show(NoTrayHostWindow::heading(), advice, tr("Open Corvel"));

    if (!m_noTrayHostWindow) {
        m_noTrayHostWindow = std::make_unique<NoTrayHostWindow>(advice);
        connect(m_noTrayHostWindow.get(), &NoTrayHostWindow::openPopupRequested, this, [this] {
            m_noTrayHostWindow->close();
            showPopupAsWindow();
        });
        centreOnPrimaryScreen(m_noTrayHostWindow.get(), m_noTrayHostWindow->sizeHint());
    }
    present(m_noTrayHostWindow.get());
}

// Withdraws the report once a host appears. Clearing the flag makes further backend changes do
// nothing until reportNoTrayHost runs again.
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

bool AppDelegate::isPopupShown() const
{
    return m_popup.window && m_popup.window->isVisible();
}

void AppDelegate::togglePopup(const PopupAnchor &anchor)
{
    if (isPopupShown()) {
        closePopup();
        return;
    }
    if (m_popup.sinceOutsideClose.isValid() &&
        std::chrono::milliseconds(m_popup.sinceOutsideClose.elapsed()) < reopenGuard) {
        m_popup.sinceOutsideClose.invalidate();
        return;
    }
    showPopup(anchor);
}

void AppDelegate::showPopup(const PopupAnchor &anchor)
{
    if (!m_popup.window || isPopupShown())
        return;
    ensurePopupView();
    const QRect placed = PopupPlacement::place(popupSize, anchor, QCursor::pos(), screenAreas());
    m_popup.window->setShownAsWindow(false);
    // The placement is the card's; a shadow, where there is one, goes around it.
    m_popup.window->updateLook();
    m_popup.window->setCardGeometry(placed);
    present(m_popup.window.get());
    if (m_popup.swayPlacement)
        m_popup.swayPlacement->place(placed.size());
    if (m_popup.hyprlandPlacement)
        m_popup.hyprlandPlacement->place(placed.size());
    m_popup.outsideClickMonitor->start();
    reloadAndUpdateIcon();
}

// With no tray host there is no icon to anchor to, so the popup opens as a window.
void AppDelegate::showPopupFromElsewhere()
{
    if (m_statusItem->backend() == StatusItem::Backend::waiting)
        showPopupAsWindow();
    else
        showPopup(m_statusItem->lastAnchor());
}

void AppDelegate::showPopupAsWindow()
{
    PopupWindow *window = m_popup.window.get();
    if (!window)
        return;
    if (isPopupShown() && !window->isShownAsWindow())
        closePopup();
    ensurePopupView();
    window->setShownAsWindow(true);
    QSize size = popupSize;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Room for the window manager's title bar too, so the footer shows.
        size = PopupPlacement::windowSize(popupSize, screen->availableGeometry().size(),
                                          titleBarAllowance,
                                          window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    centreOnPrimaryScreen(window, size);
    window->setFixedSize(size);
    const bool wasShown = isPopupShown();
    present(window);
    // A window stays open until closed: no outside-click monitor.
    if (!wasShown)
        reloadAndUpdateIcon();
}

void AppDelegate::closePopup()
{
    if (!m_popup.window)
        return;
    m_popup.window->close();
    m_popup.outsideClickMonitor->stop();
}

void AppDelegate::closeOnOutsideClick()
{
    if (!isPopupShown())
        return;
    m_popup.window->close();
    m_popup.sinceOutsideClose.start();
}

// The delegate may be destroyed while the reload is suspended, so afterwards its members are
// reached only through the guarded pointer.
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
    closePopup();
    if (m_managerWindow && m_managerWindow->isVisible()) {
        present(m_managerWindow.get());
        return;
    }

    std::unique_ptr<QWidget> window = makeManagerWindow();
    centreOnPrimaryScreen(window.get(), managerWindowSize);
    // An earlier window that is no longer visible is replaced, not kept.
    if (m_managerWindow)
        m_managerWindow.release()->deleteLater();
    m_managerWindow = std::move(window);
    present(m_managerWindow.get());
}

std::unique_ptr<QWidget> AppDelegate::makeManagerWindow()
{
    auto window = std::make_unique<ManagerWindowView>(m_container->stateManager(),
                                                      m_container->launchAtLogin());
    window->setObjectName(QStringLiteral("managerWindow"));
    window->setWindowTitle(tr("Corvel"));
    window->setAccessibleName(tr("Corvel"));
    window->resize(managerWindowSize);
    window->installEventFilter(this);
    // It closes from the keyboard as a dialog does: Escape, and Ctrl+W with
    // whatever else the platform binds to closing.
    // (Two shortcuts on one key would cancel each other out.)
    QList<QKeySequence> closingKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        if (!closingKeys.contains(keys))
            closingKeys.append(keys);
    }
    for (const QKeySequence &keys : std::as_const(closingKeys))
        connect(new QShortcut(keys, window.get()), &QShortcut::activated, window.get(),
                &QWidget::close);
    return window;
}

void AppDelegate::rebuildManagerWindow()
{
    // Its views take their colours when they are made: a new window, where
    // the old one was and on the same tab.
    const QRect geometry = m_managerWindow->geometry();
    const auto *oldTabs = m_managerWindow->findChild<QTabWidget *>(QStringLiteral("tabs"));
    const int tab = oldTabs ? oldTabs->currentIndex() : 0;
    std::unique_ptr<QWidget> window = makeManagerWindow();
    if (auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabs")))
        tabs->setCurrentIndex(tab);
    window->setGeometry(geometry);
    QWidget *old = m_managerWindow.release();
    m_managerWindow = std::move(window);
    m_managerWindow->show();
    old->removeEventFilter(this);
    old->hide();
    old->deleteLater();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Only observed: the event still goes on to the window, which handles its own closing.
    if (event->type() == QEvent::Close && watched == m_managerWindow.get())
        windowWillClose(watched);
    return QObject::eventFilter(watched, event);
}

// Releasing empties m_managerWindow, so the next openManagerWindow builds a new window and the
// unique_ptr does not delete this one a second time.
void AppDelegate::windowWillClose(QObject *window)
{
    if (!m_managerWindow || window != m_managerWindow.get())
        return;
    // Still inside its close event: deleted once that has returned.
    m_managerWindow.release()->deleteLater();
}
