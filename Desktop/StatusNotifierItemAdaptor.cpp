/*
 * Answers a tray host's property reads and passes its clicks on to the StatusItem. The adaptor
 * keeps no copy of the item's state: the getters here fetch it at the moment of the read, so
 * StatusItem has to store a change before emitting the matching New* signal. The stream operators
 * define how images and tooltips travel, and QtDBus knows them only once registerTypes() has run.
 */
#include "Desktop/StatusNotifierItemAdaptor.h"

#include "Desktop/StatusItem.h"

#include <QDBusMetaType>

// Hosts expect the signature (iiay), so the order and the types of the fields are fixed.
QDBusArgument &operator<<(QDBusArgument &argument, const SniPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// Gives (sa(iiay)ss); the nested list is written with the SniPixmap operator above.
QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.iconPixmap << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

// Must read in exactly the order the writer uses.
const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.iconPixmap >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

// Being a child of the item is what lets ExportAdaptors find the adaptor, and it means m_item
// outlives it.
StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusItem *item)
    : QDBusAbstractAdaptor(item), m_item(item)
{
}

void StatusNotifierItemAdaptor::registerTypes()
{
    qDBusRegisterMetaType<SniPixmap>();
    // The list needs its own registration because the pixmap properties have the list type.
    qDBusRegisterMetaType<SniPixmapList>();
    qDBusRegisterMetaType<SniToolTip>();
}

QString StatusNotifierItemAdaptor::title() const
{
    return StatusItem::title();
}

QString StatusNotifierItemAdaptor::status() const
{
    return m_item->needsAttention() ? QStringLiteral("NeedsAttention") : QStringLiteral("Active");
}

QString StatusNotifierItemAdaptor::attentionIconName() const
{
    return m_item->attentionLook().iconName;
}

SniPixmapList StatusNotifierItemAdaptor::attentionIconPixmap() const
{
    return sendsPixmaps() ? m_item->attentionPixmaps() : SniPixmapList{};
}

QString StatusNotifierItemAdaptor::iconName() const
{
    return m_item->look().iconName;
}

SniPixmapList StatusNotifierItemAdaptor::iconPixmap() const
{
    return sendsPixmaps() ? m_item->iconPixmaps() : SniPixmapList{};
}

// False only for a host that draws just named icons sharply while our theme folder exists. Without
// the folder that host gets the images too, as the name alone would lead nowhere.
bool StatusNotifierItemAdaptor::sendsPixmaps() const
{
    // Only where the host can find the name: with our theme folder beside us.
    return !TrayHost::drawsOnlyNamedIconsSharp(m_item->host()) ||
           !StatusItem::iconThemePath().has_value();
}

QString StatusNotifierItemAdaptor::iconThemePath() const
{
    // Hosts read an empty path as none.
    return StatusItem::iconThemePath().value_or(QString());
}

// The icon goes by name alone here. The structure has no way to leave a field out, so a missing
// description is sent as an empty string.
SniToolTip StatusNotifierItemAdaptor::toolTip() const
{
    return SniToolTip{.iconName = m_item->look().iconName,
                      .iconPixmap = {},
                      .title = m_item->toolTip(),
                      .description = m_item->toolTipDescription().value_or(QString())};
}

QDBusObjectPath StatusNotifierItemAdaptor::menu() const
{
    return QDBusObjectPath(StatusItem::menuObjectPath());
}

QString StatusNotifierItemAdaptor::label() const
{
    return m_item->label();
}

// Goes through activateFromHost(), which may answer the call with an error on purpose.
void StatusNotifierItemAdaptor::Activate(int x, int y)
{
    m_item->activateFromHost(QPoint(x, y));
}

// Takes the plain path, so the host gets an ordinary success reply.
void StatusNotifierItemAdaptor::SecondaryActivate(int x, int y)
{
    m_item->activateAt(QPoint(x, y));
}
