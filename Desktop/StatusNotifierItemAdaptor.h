#pragma once

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QString>

class StatusItem;

// One icon image of a StatusNotifierItem: ARGB32 pixels in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmapList = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmapList iconPixmap;
    QString title;
    QString description;
};

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

QDBusArgument &operator<<(QDBusArgument &argument, const SniPixmap &pixmap);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniPixmap &pixmap);
QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip);
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip);

// The org.kde.StatusNotifierItem interface of a StatusItem, with the Ayatana
// label extension that GNOME's AppIndicator extension and XFCE show beside the
// icon. Tray hosts read the properties and listen for the New* signals.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(SniPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ attentionIconName)
    Q_PROPERTY(SniPixmapList AttentionIconPixmap READ attentionIconPixmap)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ label)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
public:
    explicit StatusNotifierItemAdaptor(StatusItem *item);

    // Must run before the first object is registered, so that QtDBus can
    // describe the custom types.
    static void registerTypes();

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("corvel"); }
    QString title() const;
    // NeedsAttention while the last refresh has failed.
    QString status() const;
    int windowId() const { return 0; }
    QString iconName() const;
    SniPixmapList iconPixmap() const;
    QString iconThemePath() const;
    QString emptyName() const { return QString(); }
    SniPixmapList noPixmaps() const { return {}; }
    QString attentionIconName() const;
    SniPixmapList attentionIconPixmap() const;
    SniToolTip toolTip() const;
    // Activate reaches us on a left click (a middle click on GNOME sends
    // SecondaryActivate); hosts show the menu on a right click.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;
    QString label() const;
    uint orderingIndex() const { return 0; }

public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);

signals:
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString &status);
    void NewAttentionIcon();
    void XAyatanaNewLabel(const QString &label, const QString &guide);

private:
    // Whether the host is sent the icons' images as well as their names.
    bool sendsPixmaps() const;

    StatusItem *m_item;
};
