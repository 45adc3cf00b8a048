#pragma once

#include "Desktop/PopupPlacement.h"
#include "Desktop/StatusIcon.h"
#include "Desktop/StatusNotifierItemAdaptor.h"
#include "Desktop/TrayHost.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusContext>
#include <QIcon>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DBusMenuExporter;
class DesktopColorScheme;
class QAction;
class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The program's icon in the desktop's panel. It is a StatusNotifierItem of our
// own over D-Bus wherever a StatusNotifierWatcher runs (KDE, GNOME with the
// AppIndicator extension, XFCE, waybar): that protocol carries a label beside
// the icon, the click position and a left click on GNOME, which Qt's own tray
// icon does not give us. Where only an XEmbed tray exists, a QSystemTrayIcon
// stands in. When neither exists yet (the panel starts after us at login) it
// waits for one and never gives up, and says so once the wait grows long.
// The icon follows the host (see TrayHost, StatusIcon) and the desktop's
// light or dark preference.
class StatusItem : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    enum class Backend { waiting, statusNotifierItem, systemTrayIcon };

    // Needs a QApplication: the stand-in tray icon and its menu are widgets.
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    // Registers with the panel, or starts waiting for one.
    void start();

    // The icon's base name, "corvel" or "corvel-impersonating" (see resources/icons).
    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    // What the host is told and drawn, for the host and scheme of the moment.
    const StatusIcon::Look &look() const { return m_look; }
    // The desktop's light or dark preference the icon follows, for others to
    // follow too (one portal watcher serves the whole program).
    DesktopColorScheme *colorScheme() const { return m_colorScheme; }
    // The colour of the context rule that applies, which the icon wears.
    std::optional<RuleColor> tint() const { return m_tint; }
    void setTint(std::optional<RuleColor> tint);
    // SNI status NeedsAttention, with the attention icon, while the last
    // refresh has failed; the XEmbed tray icon shows that icon instead.
    bool needsAttention() const { return m_needsAttention; }
    void setNeedsAttention(bool needsAttention);
    const StatusIcon::Look &attentionLook() const { return m_attentionLook; }
    const SniPixmapList &attentionPixmaps() const { return m_attentionPixmaps; }
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString toolTip() const { return m_toolTip; }
    // The tooltip's second part (hosts show it below the first, XEmbed trays
    // on a line of its own), when there is one.
    std::optional<QString> toolTipDescription() const { return m_toolTipDescription; }
    void setToolTip(const QString &toolTip,
                    const std::optional<QString> &description = std::nullopt);

    Backend backend() const { return m_backend; }
    // The StatusNotifierItem host registered with, or last registered with.
    TrayHost::Kind host() const { return m_host; }
    // The images hosts fall back to when they cannot find the icon by name.
    const SniPixmapList &iconPixmaps() const { return m_pixmaps; }

    // Where the popup should open when no click tells: the stand-in tray
    // icon's geometry, else the point of the last Activate.
    PopupAnchor lastAnchor() const;
    // A host's Activate or SecondaryActivate at a point on the screen.
    void activateAt(QPoint point);
    // The same, from the adaptor while the host's D-Bus call is being served.
    void activateFromHost(QPoint point);

    // The menu: "Show Corvel", "Open Manager", "Refresh", a separator, "Quit".
    QList<QAction *> menuActions() const;
    // Styles the stand-in tray icon's menu each time it opens, so it can wear
    // the program's own look; without one it keeps Qt's.
    void setMenuStyle(std::function<void(QMenu *)> style) { m_menuStyle = std::move(style); }

    // The application's name, as hosts list it.
    static QString title() { return QStringLiteral("Corvel"); }
    static QString itemObjectPath() { return QStringLiteral("/StatusNotifierItem"); }
    static QString menuObjectPath() { return QStringLiteral("/MenuBar"); }
    static QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }
    // The icon theme folder panels look our icons up in (IconThemePath): beside
    // the binary in the build tree, <prefix>/share/corvel/icons when installed.
    // It holds a whole theme, hicolor/index.theme included, which hosts that
    // search that folder alone (waybar) need. None when there is none.
    static std::optional<QString> iconThemePath();
    static std::optional<QString> iconThemePath(const QString &binaryDirectory);

    // The waits between two looks for a panel while none is there: the first,
    // doubled after each look up to the longest.
    static constexpr std::chrono::milliseconds firstRetryInterval{250};
    static constexpr std::chrono::milliseconds maxRetryInterval{5000};
    // How long the item waits for a host before noHostFound().
    static constexpr std::chrono::milliseconds noHostNotice{5000};
    // A host that drops the item while we still run (GNOME's extension does
    // when its own set-up of the item fails) is asked again after this wait,
    // a few times at most for each host.
    static constexpr std::chrono::milliseconds reregisterDelay{1000};
    static constexpr int maxReregistrations = 3;

signals:
    // A click on the icon (SNI Activate or SecondaryActivate, or a click on
    // the stand-in tray icon), with where the panel says it happened.
    void activated(const PopupAnchor &anchor);
    void showPopupRequested();
    void openManagerRequested();
    void refreshRequested();
    void quitRequested();
    void backendChanged(StatusItem::Backend backend);
    // No host showed the item for noHostNotice after the start, or after the
    // last host went away. The item keeps waiting.
    void noHostFound();

private:
    // The error name GLib reads back as G_IO_ERROR_CANCELLED.
    static QString cancelledErrorName()
    {
        return QStringLiteral("org.gtk.GDBus.UnmappedGError.Quark._g_2dio_2derror_2dquark.Code19");
    }

    void lookForPanel();
    void scheduleLookForPanel();
    void registerWithWatcher();
    void watcherOwnerChanged(const QString &newOwner);
    void itemUnregistered(const QString &item);
    void useSystemTrayIcon();
    void dropSystemTrayIcon();
    // Every change of backend goes through here, so that each is logged.
    void setBackend(Backend backend);
    void logBackendChange(Backend previous);
    void setHost(TrayHost::Kind host);
    void updateLook();
    void renderIcon();
    // One icon in every pixmap size, into icon and as the SNI's pixmaps.
    static SniPixmapList renderPixmaps(const QString &baseName, const StatusIcon::Look &look,
                                       QIcon &icon);
    void showTrayIcon();
    QString trayToolTip() const;

    QDBusConnection m_bus;
    StatusNotifierItemAdaptor *m_adaptor;
    QAction *m_showAction;
    QAction *m_managerAction;
    QAction *m_refreshAction;
    QAction *m_separator;
    QAction *m_quitAction;
    DBusMenuExporter *m_menuExporter;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    int m_reregistrations = 0;
    QTimer *m_retryTimer;
    QTimer *m_noHostTimer;
    std::chrono::milliseconds m_retryInterval = firstRetryInterval;
    std::unique_ptr<QMenu> m_contextMenu;
    std::function<void(QMenu *)> m_menuStyle;
    QSystemTrayIcon *m_trayIcon = nullptr;
    bool m_started = false;
    Backend m_backend = Backend::waiting;
    bool m_hadHost = false;
    TrayHost::Kind m_host = TrayHost::Kind::unknown;
    DesktopColorScheme *m_colorScheme;
    // Our bus name while a StatusNotifierItem is published.
    std::optional<QString> m_serviceName;
    std::optional<QPoint> m_lastActivationPoint;
    QString m_iconName = QStringLiteral("corvel");
    QString m_label;
    QString m_toolTip = title();
    std::optional<QString> m_toolTipDescription;
    std::optional<RuleColor> m_tint;
    bool m_needsAttention = false;
    StatusIcon::Look m_attentionLook;
    SniPixmapList m_attentionPixmaps;
    QIcon m_attentionIcon;
    StatusIcon::Look m_look;
    SniPixmapList m_pixmaps;
    QIcon m_icon;
};

// The watcher's interface, so that its signals can be connected like any
// other Qt signal.
class StatusNotifierWatcherInterface : public QDBusAbstractInterface {
    Q_OBJECT
public:
    StatusNotifierWatcherInterface(const QDBusConnection &bus, QObject *parent);

signals:
    void StatusNotifierItemUnregistered(const QString &item);
};
