/*
 * Puts one icon into the desktop's panel, over D-Bus where a watcher owns its bus name and through
 * QSystemTrayIcon otherwise. start() publishes the objects and the name, then lookForPanel() picks
 * a backend or arms a retry timer. After that the watcher's owner changes, its unregister signal
 * and the replies to registration calls drive m_backend, which changes only in setBackend().
 * Setters store a value, drop unchanged ones, and then tell the host through the adaptor's
 * signals. Host, backend, colour scheme, tint and icon name meet in updateLook(), which decides
 * the picture.
 */
#include "Desktop/StatusItem.h"

#include "Desktop/DBusMenuExporter.h"
#include "Desktop/DesktopColorScheme.h"
#include "Models/InertText.h"
#include "Models/Logging.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtEndian>

namespace {

// Hosts pick the size that fits their panel.
constexpr int pixmapSizes[] = {16, 22, 24, 32, 48, 64};

// Several items in one process (the tests) each need their own bus name.
int nextItemNumber = 1;

// The process behind a bus name: its pid, and its name ("gnome-shell",
// "waybar") where /proc tells it.
struct BusOwner {
    uint pid = 0;
    QString name;
};

// Blocks for a round trip to the bus, and needs a connected one. A name without an owner gives
// nullopt; an owner whose /proc entry cannot be read still gives its pid, with an empty name.
std::optional<BusOwner> ownerOf(const QDBusConnection &bus, const QString &service)
{
    const QDBusReply<uint> pid = bus.interface()->servicePid(service);
    if (!pid.isValid())
        return std::nullopt;
    // The kernel ends comm with a newline, hence the trimming, and cuts it to 15 bytes, so a
    // longer program name arrives shortened.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    const QString name = comm.open(QIODevice::ReadOnly)
                             ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                             : QString();
    return BusOwner{.pid = pid.value(), .name = name};
}

// The program behind a bus name ("plasmashell (pid 812)"), for the log.
QString programOwning(const QDBusConnection &bus, const QString &service)
{
    const std::optional<BusOwner> owner = ownerOf(bus, service);
    if (!owner)
        return QStringLiteral("an unknown program");
    return QStringLiteral("%1 (pid %2)")
        .arg(owner->name.isEmpty() ? QStringLiteral("?") : owner->name)
        .arg(owner->pid);
}

} // namespace

StatusItem::StatusItem(QObject *parent)
    : QObject(parent), m_bus(QDBusConnection::sessionBus()),
      m_adaptor(new StatusNotifierItemAdaptor(this)), m_retryTimer(new QTimer(this)),
      m_noHostTimer(new QTimer(this)), m_colorScheme(new DesktopColorScheme(this))
{
    StatusNotifierItemAdaptor::registerTypes();
    DBusMenuExporter::registerTypes();

    // Both menus use these same QAction objects, so a click in either ends in the same signal.
    m_showAction = new QAction(tr("Show Corvel"), this);
    m_managerAction = new QAction(tr("Open Manager"), this);
    m_refreshAction = new QAction(tr("Refresh"), this);
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_quitAction = new QAction(tr("Quit"), this);
    connect(m_showAction, &QAction::triggered, this, &StatusItem::showPopupRequested);
    connect(m_managerAction, &QAction::triggered, this, &StatusItem::openManagerRequested);
    connect(m_refreshAction, &QAction::triggered, this, &StatusItem::refreshRequested);
    connect(m_quitAction, &QAction::triggered, this, &StatusItem::quitRequested);
    // Has to follow the creation of all five actions, since menuActions() reads the members.
    m_menuExporter = new DBusMenuExporter(menuActions(), this);

    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &StatusItem::lookForPanel);
    // Single shot, so one wait gives at most one notice; setBackend() starts it again when a host
    // is lost.
    m_noHostTimer->setSingleShot(true);
    m_noHostTimer->setInterval(noHostNotice);
    connect(m_noHostTimer, &QTimer::timeout, this, [this] {
        if (m_backend == Backend::waiting)
            emit noHostFound();
    });
    connect(m_colorScheme, &DesktopColorScheme::changed, this, &StatusItem::updateLook);
    // The pixmap lists are still empty here, which makes this call render both icons before any
    // host can ask for them.
    updateLook();
}

// m_serviceName is set only after a complete publication. The name goes before the objects, so
// hosts see the item leave while its paths still answer.
StatusItem::~StatusItem()
{
    if (m_serviceName) {
        m_bus.unregisterService(*m_serviceName);
        m_bus.unregisterObject(menuObjectPath());
        m_bus.unregisterObject(itemObjectPath());
    }
}

PopupAnchor StatusItem::lastAnchor() const
{
    std::optional<QRect> geometry;
    if (m_trayIcon && m_trayIcon->geometry().isValid())
        geometry = m_trayIcon->geometry();
    return PopupAnchor{.iconGeometry = geometry, .activationPoint = m_lastActivationPoint};
}

// The point is kept for lastAnchor(), so a popup opened later without a click can still be placed.
void StatusItem::activateAt(QPoint point)
{
    m_lastActivationPoint = point;
    emit activated(PopupAnchor{.iconGeometry = std::nullopt, .activationPoint = point});
}

// The signal goes out before the reply, so directly connected slots have run by the time the host
// hears back. On a direct call calledFromDBus() is false and there is no message to answer;
// otherwise the error takes the place of the empty success reply QtDBus would send.
void StatusItem::activateFromHost(QPoint point)
{
    activateAt(point);
    // GNOME's extension (46, GNOME 43) sends Activate on a single click only
    // until an Activate succeeds; after that it waits for a double click. An
    // answer it reads as "cancelled" keeps the single click, and it logs
    // nothing for one. The popup has opened all the same.
    if (calledFromDBus() && TrayHost::takesPrimaryClickForMenu(m_host))
        sendErrorReply(cancelledErrorName(), QStringLiteral("handled by Corvel"));
}

QList<QAction *> StatusItem::menuActions() const
{
    return {m_showAction, m_managerAction, m_refreshAction, m_separator, m_quitAction};
}

void StatusItem::start()
{
    if (m_started)
        return;
    m_started = true;
    // Started by hand because m_backend begins as waiting, and setBackend() acts only on a change.
    m_noHostTimer->start();

    if (m_bus.isConnected()) {
        // With pid 812 the first item is called org.kde.StatusNotifierItem-812-1 and a second one
        // in the same process ends in -812-2.
        const QString name = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(nextItemNumber++);
        if (m_bus.registerObject(itemObjectPath(), this, QDBusConnection::ExportAdaptors) &&
            m_bus.registerObject(menuObjectPath(), m_menuExporter,
                                 QDBusConnection::ExportAdaptors) &&
            m_bus.registerService(name)) {
            m_serviceName = name;
            // Owner changes cover both a watcher that starts after us and one
            // that restarts (a panel restart forgets every item).
            m_serviceWatcher = new QDBusServiceWatcher(
                watcherService(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                    [this](const QString &, const QString &, const QString &newOwner) {
                        watcherOwnerChanged(newOwner);
                    });
            auto *watcher = new StatusNotifierWatcherInterface(m_bus, this);
            connect(watcher, &StatusNotifierWatcherInterface::StatusNotifierItemUnregistered, this,
                    &StatusItem::itemUnregistered);
        }
    }
    // Last, with the owner watch already connected: a watcher that appears just after this look is
    // still reported to watcherOwnerChanged().
    lookForPanel();
}

void StatusItem::lookForPanel()
{
    // Testing m_serviceName first also keeps the interface call off a bus that is not connected.
    if (m_serviceName && m_bus.interface()->isServiceRegistered(watcherService())) {
        registerWithWatcher();
        return;
    }
    if (m_backend != Backend::systemTrayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        useSystemTrayIcon();
        return;
    }
    scheduleLookForPanel();
}

// Polling is what finds an XEmbed tray; the arrival of a watcher is also told by the owner watch.
void StatusItem::scheduleLookForPanel()
{
    if (m_backend != Backend::waiting)
        return;
    m_retryTimer->start(m_retryInterval);
    // The waits run 250, 500, 1000, 2000, 4000 and then 5000 ms for good, until a registration
    // succeeds or a host leaves and the interval is set back.
    m_retryInterval = std::min(m_retryInterval * 2, maxRetryInterval);
}

// Only sends the request: the backend stays as it is until the reply arrives.
void StatusItem::registerWithWatcher()
{
    // Otherwise a look could come due while the reply is pending and register a second time.
    m_retryTimer->stop();
    // Known before the host reads the menu and the icon, which it does as
    // soon as we register.
    const std::optional<BusOwner> host = ownerOf(m_bus, watcherService());
    setHost(TrayHost::fromProcessName(host ? host->name : QString()));
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService(), QStringLiteral("/StatusNotifierWatcher"), watcherService(),
        QStringLiteral("RegisterStatusNotifierItem"));
    call << *m_serviceName;
    // Asynchronous because the host may read our properties before it replies, and a blocked event
    // loop could not serve those reads.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *reply) {
                // The watcher is emitting this very signal, so it cannot be deleted on the spot.
                reply->deleteLater();
                if (reply->isError()) {
                    qCWarning(lcTray).noquote()
                        << "the tray host refused the status item:" << reply->error().message();
                    // A watcher that refuses us is as good as none.
                    if (m_backend == Backend::statusNotifierItem)
                        setBackend(Backend::waiting);
                    scheduleLookForPanel();
                    return;
                }
                // Dropped only once the host has accepted, so the old icon remains visible while
                // the request is under way.
                dropSystemTrayIcon();
                m_retryInterval = firstRetryInterval;
                setBackend(Backend::statusNotifierItem);
                updateLook();
            });
}

void StatusItem::watcherOwnerChanged(const QString &newOwner)
{
    if (!newOwner.isEmpty()) {
        // The limit counts per host, so a new owner starts from zero. A successful registration
        // must not reset it, or a host that accepts and then drops the item would be asked
        // forever.
        m_reregistrations = 0;
        // Another host took over without the old one leaving first.
        if (m_backend == Backend::statusNotifierItem)
            qCInfo(lcTray).noquote()
                << "the tray host changed to" << programOwning(m_bus, newOwner);
        registerWithWatcher();
        return;
    }
    if (m_backend == Backend::statusNotifierItem) {
        setBackend(Backend::waiting);
        m_retryInterval = firstRetryInterval;
        scheduleLookForPanel();
    }
}

// The signal arrives for other programs' items too. Matching the path form with its slash keeps an
// item ending in -812-1 from answering for one ending in -812-12.
void StatusItem::itemUnregistered(const QString &item)
{
    // Watchers name an item by its service, some with its path after it.
    const bool ours =
        m_serviceName && (item == *m_serviceName || item.startsWith(*m_serviceName + u'/'));
    if (!ours || m_backend != Backend::statusNotifierItem)
        return;
    // The first three drops each lead to a new registration and bring the count to 3. The fourth
    // logs this warning and raises it to 4, so later drops return silently below.
    if (m_reregistrations == maxReregistrations) {
        qCWarning(lcTray) << "the tray host keeps dropping the status item; not asking again";
        ++m_reregistrations;
        return;
    }
    if (m_reregistrations > maxReregistrations)
        return;
    ++m_reregistrations;
    qCInfo(lcTray) << "the tray host dropped the status item; registering it again";
    QTimer::singleShot(reregisterDelay, this, [this] {
        // Checked again because the host may have gone during the delay; in that case the retry
        // timer or the owner watch takes over.
        if (m_backend == Backend::statusNotifierItem)
            registerWithWatcher();
    });
}

// m_trayIcon is null on entry: the backend leaves systemTrayIcon only after dropSystemTrayIcon()
// has run.
void StatusItem::useSystemTrayIcon()
{
    if (!m_contextMenu) {
        m_contextMenu = std::make_unique<QMenu>();
        m_contextMenu->setAccessibleName(tr("Corvel menu"));
        m_contextMenu->addActions(menuActions());
        // Drawn by us, not the panel: styled by whoever asked, as the
        // desktop's scheme is when it opens.
        QMenu *menu = m_contextMenu.get();
        connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            if (m_menuStyle)
                m_menuStyle(menu);
        });
    }
    m_trayIcon = new QSystemTrayIcon(m_needsAttention ? m_attentionIcon : m_icon, this);
    m_trayIcon->setToolTip(trayToolTip());
    m_trayIcon->setContextMenu(m_contextMenu.get());
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A right click is left to the context menu, and a double click is ignored.
                if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::MiddleClick)
                    return;
                // Qt gives no position with the click, so the anchor relies on the icon's geometry
                // where that is valid.
                emit activated(lastAnchor());
            });
    m_trayIcon->show();
    setBackend(Backend::systemTrayIcon);
    // The tray draws our pixmaps as they are.
    updateLook();
}

void StatusItem::dropSystemTrayIcon()
{
    if (!m_trayIcon)
        return;
    m_trayIcon->hide();
    // The icon does not own its context menu, so m_contextMenu survives this and can serve again.
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

// Setting the current backend again does nothing, so a repeated registration neither logs nor
// emits. The member changes first, so slots of backendChanged() already read the new value.
void StatusItem::setBackend(Backend backend)
{
    if (m_backend == backend)
        return;
    const Backend previous = std::exchange(m_backend, backend);
    logBackendChange(previous);
    if (backend == Backend::waiting)
        m_noHostTimer->start();
    else
        m_noHostTimer->stop();
    emit backendChanged(backend);
}

// The first host found at start is detail; every later change of host (a panel
// restart, a tray that went away) is worth a line in the journal.
void StatusItem::logBackendChange(Backend previous)
{
    // Read before the flag is raised below, so only the first change to a host counts as first.
    const bool first = !m_hadHost;
    if (m_backend != Backend::waiting)
        m_hadHost = true;
    switch (m_backend) {
    case Backend::statusNotifierItem: {
        // Asking the bus costs a round trip: only for a line that is shown.
        const bool shown = first ? lcTray().isDebugEnabled() : lcTray().isInfoEnabled();
        const QString host = shown ? programOwning(m_bus, watcherService()) : QString();
        if (first)
            qCDebug(lcTray).noquote() << "shown by the StatusNotifierItem host" << host;
        else
            qCInfo(lcTray).noquote() << "now shown by the StatusNotifierItem host" << host;
        break;
    }
    case Backend::systemTrayIcon:
        if (first)
            qCDebug(lcTray) << "shown in an XEmbed system tray";
        else
            qCInfo(lcTray) << "now shown in an XEmbed system tray";
        break;
    case Backend::waiting:
        if (previous != Backend::waiting)
            qCWarning(lcTray) << "the tray host went away; the icon comes back when one appears";
        break;
    }
}

void StatusItem::setHost(TrayHost::Kind host)
{
    // Stored first, because updateLook() reads it to decide on recolouring.
    m_host = host;
    // The popup's footer has Manager, Refresh and Quit: nothing is lost.
    m_menuExporter->setEntriesShown(!TrayHost::takesPrimaryClickForMenu(host));
    updateLook();
}

// Handles the attention icon and the normal one separately, each rendered only when its look has
// changed or it has no pixmaps yet. The New* signals for icons carry no data and hosts read the
// properties back, so each is emitted after its pixmaps are ready.
void StatusItem::updateLook()
{
    const bool recolours =
        m_backend != Backend::systemTrayIcon && TrayHost::recoloursSymbolicIcons(m_host);
    const StatusIcon::Look attention = StatusIcon::attention(recolours);
    if (attention != m_attentionLook || m_attentionPixmaps.isEmpty()) {
        m_attentionLook = attention;
        // renderPixmaps() adds to the icon it is given, so the old images have to be cleared
        // first.
        m_attentionIcon = QIcon();
        m_attentionPixmaps =
            renderPixmaps(StatusIcon::attentionBaseName, m_attentionLook, m_attentionIcon);
        emit m_adaptor->NewAttentionIcon();
    }
    const StatusIcon::Look look =
        StatusIcon::choose(m_iconName, recolours, m_colorScheme->preference(), m_tint);
    if (look == m_look && !m_pixmaps.isEmpty())
        return;
    m_look = look;
    renderIcon();
    showTrayIcon();
    emit m_adaptor->NewIcon();
    // The tooltip carries the icon name too.
    emit m_adaptor->NewToolTip();
}

void StatusItem::showTrayIcon()
{
    if (m_trayIcon)
        m_trayIcon->setIcon(m_needsAttention ? m_attentionIcon : m_icon);
}

void StatusItem::setTint(std::optional<RuleColor> tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    updateLook();
}

// Renders nothing: both icons are kept ready and only swapped. The flag is stored first because
// status(), sent along with the signal, is derived from it.
void StatusItem::setNeedsAttention(bool needsAttention)
{
    if (m_needsAttention == needsAttention)
        return;
    m_needsAttention = needsAttention;
    showTrayIcon();
    emit m_adaptor->NewStatus(m_adaptor->status());
}

void StatusItem::setIconName(const QString &name)
{
    if (m_iconName == name)
        return;
    m_iconName = name;
    updateLook();
}

// Compared after cleaning, so raw texts that clean to the same label cause no signal. The label
// serves as its own width guide, as in the XAyatanaLabelGuide property.
void StatusItem::setLabel(const QString &rawLabel)
{
    const QString label = InertText::oneLine(rawLabel);
    if (m_label == label)
        return;
    m_label = label;
    emit m_adaptor->XAyatanaNewLabel(m_label, m_label);
}

void StatusItem::setToolTip(const QString &rawToolTip, const std::optional<QString> &rawDescription)
{
    // Names and gcloud's error lines, shown by the panel: inert there too.
    const QString toolTip = InertText::lines(rawToolTip);
    // A missing description stays distinct from an empty one, so going from one to the other
    // counts as a change.
    const std::optional<QString> description =
        rawDescription ? std::optional(InertText::lines(*rawDescription)) : std::nullopt;
    if (m_toolTip == toolTip && m_toolTipDescription == description)
        return;
    m_toolTip = toolTip;
    m_toolTipDescription = description;
    if (m_trayIcon)
        m_trayIcon->setToolTip(trayToolTip());
    emit m_adaptor->NewToolTip();
}

QString StatusItem::trayToolTip() const
{
    return m_toolTipDescription ? m_toolTip + u'\n' + *m_toolTipDescription : m_toolTip;
}

std::optional<QString> StatusItem::iconThemePath()
{
    return iconThemePath(QCoreApplication::applicationDirPath());
}

// Looks at the disk on each call. Both files are required, since an index.theme alone could belong
// to a theme without our icons. canonicalPath() resolves the dots: for /usr/bin the second
// candidate becomes /usr/share/corvel/icons, symbolic links aside.
std::optional<QString> StatusItem::iconThemePath(const QString &binaryDirectory)
{
    for (const QString &candidate : {binaryDirectory + QStringLiteral("/icons"),
                                     binaryDirectory + QStringLiteral("/../share/corvel/icons")}) {
        const QDir theme(candidate + QStringLiteral("/hicolor"));
        if (theme.exists(QStringLiteral("index.theme")) &&
            theme.exists(QStringLiteral("scalable/status/corvel-symbolic.svg")))
            return QDir(candidate).canonicalPath();
    }
    return std::nullopt;
}

void StatusItem::renderIcon()
{
    m_icon = QIcon();
    m_pixmaps = renderPixmaps(m_iconName, m_look, m_icon);
}

// Relies on render() returning 32-bit images of at least size by size pixels, as the loop reads
// that many from each line.
SniPixmapList StatusItem::renderPixmaps(const QString &baseName, const StatusIcon::Look &look,
                                        QIcon &icon)
{
    SniPixmapList pixmaps;
    for (int size : pixmapSizes) {
        const QImage image = StatusIcon::render(baseName, look.pixmaps, size, look.tint);
        icon.addPixmap(QPixmap::fromImage(image));

        // ARGB32 pixels, each a 32-bit value in network byte order.
        QByteArray argb(size * size * 4, Qt::Uninitialized);
        auto *out = reinterpret_cast<quint32 *>(argb.data());
        for (int y = 0; y < size; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            // The pixel 0xFF112233 ends up as the bytes FF 11 22 33 whatever the machine's byte
            // order. Each one is written, which is why the array may start uninitialized: 1024
            // bytes for size 16.
            for (int x = 0; x < size; ++x)
                out[y * size + x] = qToBigEndian(line[x]);
        }
        pixmaps.append(SniPixmap{.width = size, .height = size, .argb = argb});
    }
    return pixmaps;
}

// QtDBus matches the declared signal to the watcher's by name and signature, so renaming it in C++
// would silently cut the connection.
StatusNotifierWatcherInterface::StatusNotifierWatcherInterface(const QDBusConnection &bus,
                                                               QObject *parent)
    : QDBusAbstractInterface(StatusItem::watcherService(), QStringLiteral("/StatusNotifierWatcher"),
                             "org.kde.StatusNotifierWatcher", bus, parent)
{
}
