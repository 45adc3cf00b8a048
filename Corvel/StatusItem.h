#pragma once

#include "Corvel/PopupPlacement.h"
#include "Corvel/StatusNotifierItemAdaptor.h"

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class DBusMenuExporter;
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
// waits for one and never gives up.
class StatusItem : public QObject {
    Q_OBJECT
public:
    enum class Backend { waiting, statusNotifierItem, systemTrayIcon };

    // Needs a QApplication: the stand-in tray icon and its menu are widgets.
    explicit StatusItem(QObject *parent = nullptr);
    ~StatusItem() override;

    // Registers with the panel, or starts waiting for one.
    void start();

    QString iconName() const { return m_iconName; }
    // One of the icons we ship (see resources/icons).
    void setIconName(const QString &name);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);

    Backend backend() const { return m_backend; }
    // Our bus name while a StatusNotifierItem is published, else empty.
    QString serviceName() const { return m_serviceName; }
    // The images hosts fall back to when they cannot find the icon by name.
    const SniPixmapList &iconPixmaps() const { return m_pixmaps; }

    // Where the popup should open when no click tells: the stand-in tray
    // icon's geometry, else the point of the last Activate.
    PopupAnchor lastAnchor() const;
    // A host's Activate or SecondaryActivate at a point on the screen.
    void activateAt(QPoint point);

    // The menu: "Show Corvel", "Open Manager", "Refresh", a separator, "Quit".
    QList<QAction *> menuActions() const;

    // The application's name, as hosts list it.
    static QString title() { return QStringLiteral("Corvel"); }
    static QString itemObjectPath() { return QStringLiteral("/StatusNotifierItem"); }
    static QString menuObjectPath() { return QStringLiteral("/MenuBar"); }
    static QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }
    // The folder holding our hicolor icons beside the binary (the build tree,
    // or <prefix>/share/icons when installed); empty when there is none.
    static QString iconThemePath();
    // The SVG source of one of our icons, from the resources.
    static QByteArray iconSource(const QString &name);

    // The waits between two looks for a panel while none is there: the first,
    // doubled after each look up to the longest.
    static constexpr std::chrono::milliseconds firstRetryInterval{250};
    static constexpr std::chrono::milliseconds maxRetryInterval{5000};

signals:
    // A click on the icon (SNI Activate or SecondaryActivate, or a click on
    // the stand-in tray icon), with where the panel says it happened.
    void activated(const PopupAnchor &anchor);
    void showPopupRequested();
    void openManagerRequested();
    void refreshRequested();
    void quitRequested();

private:
    void lookForPanel();
    void scheduleLookForPanel();
    void registerWithWatcher();
    void watcherOwnerChanged(const QString &newOwner);
    void useSystemTrayIcon();
    void dropSystemTrayIcon();
    // Every change of backend goes through here, so that each is logged.
    void setBackend(Backend backend);
    void logBackendChange(Backend previous);
    void renderIcon();

    QDBusConnection m_bus;
    StatusNotifierItemAdaptor *m_adaptor;
    QAction *m_showAction;
    QAction *m_managerAction;
    QAction *m_refreshAction;
    QAction *m_separator;
    QAction *m_quitAction;
    DBusMenuExporter *m_menuExporter;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    QTimer *m_retryTimer;
    std::chrono::milliseconds m_retryInterval = firstRetryInterval;
    std::unique_ptr<QMenu> m_contextMenu;
    QSystemTrayIcon *m_trayIcon = nullptr;
    bool m_started = false;
    Backend m_backend = Backend::waiting;
    bool m_hadHost = false;
    QString m_serviceName;
    std::optional<QPoint> m_lastActivationPoint;
    QString m_iconName = QStringLiteral("corvel");
    QString m_label;
    QString m_toolTip = title();
    SniPixmapList m_pixmaps;
    QIcon m_icon;
};
