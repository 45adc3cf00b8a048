/*
 * Publishes a flat list of QActions as a menu over D-Bus. Calls arrive at DBusMenuAdaptor, which
 * asks DBusMenuExporter for layouts and properties or has it trigger an action; the stream
 * operators turn the structures into D-Bus arguments and back. Id 0 is the root and id n is the
 * action at index n - 1, so ids depend on the list's order. registerTypes() has to run before
 * these types travel over the bus.
 */
#include "Desktop/DBusMenuExporter.h"

#include <QAction>
#include <QDBusMetaType>

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item)
{
    // Children travel as variants, which is how the format nests the tree.
    argument.beginStructure();
    // The order of the fields is the wire format, so the reading operator must take them in the
    // same order.
    argument << item.id << item.properties;
    // Naming the element type gives the array its signature even when there are no children.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The target may be a reused item; without this its old children would stay in front of the
    // new ones.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutItem childItem;
        // A structure inside a variant arrives still packed as a QDBusArgument; unpacking it calls
        // this operator again for the next level.
        child.variant().value<QDBusArgument>() >> childItem;
        item.children.append(childItem);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// The adaptor is made a child of the exporter, which is how Qt D-Bus finds it and what deletes it.
DBusMenuExporter::DBusMenuExporter(QList<QAction *> actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions)), m_adaptor(new DBusMenuAdaptor(this))
{
}

// The root is known even while the entries are hidden. With five actions shown, ids 0 to 5 are
// known and 6 is not.
bool DBusMenuExporter::contains(int id) const
{
    return id == 0 || (m_entriesShown && id >= 1 && id <= m_actions.size());
}

void DBusMenuExporter::setEntriesShown(bool shown)
{
    if (m_entriesShown == shown)
        return;
    m_entriesShown = shown;
    // Raised before the signal, so hosts hear the new number; the 0 names the root as the part
    // that changed.
    ++m_revision;
    emit m_adaptor->LayoutUpdated(m_revision, 0);
}

void DBusMenuExporter::registerTypes()
{
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItemList>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
}

// Builds the full set first and filters it by name afterwards. An unknown id gives an empty map,
// which GetProperty() relies on to detect it.
QVariantMap DBusMenuExporter::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (contains(id)) {
        const QAction *action = m_actions.at(id - 1);
        if (action->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            // dbusmenu marks mnemonics with '_' where Qt uses '&'.
            QString label = action->text();
            // Underscores are doubled before '&' is replaced: "&Open_All" becomes "&Open__All",
            // then "_Open__All". In the other order the mnemonic's own '_' would be doubled and
            // shown as text.
            label.replace(u'_', QStringLiteral("__")).replace(u'&', u'_');
            all.insert(QStringLiteral("label"), label);
        }
        all.insert(QStringLiteral("enabled"), action->isEnabled());
        all.insert(QStringLiteral("visible"), action->isVisible());
    }
    // No names means that all properties are wanted; names the item lacks are left out of the
    // answer.
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString &name : names) {
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    }
    return wanted;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, int depth, const QStringList &names) const
{
    DBusMenuLayoutItem item{
        .id = parentId, .properties = properties(parentId, names), .children = {}};
    // Only the root has children; depth 0 asks for the item alone, -1 for all.
    if (parentId == 0 && depth != 0 && m_entriesShown) {
        // The menu has one level, so any depth other than 0 gives the same result.
        for (int id = 1; id <= m_actions.size(); ++id)
            item.children.append(
                DBusMenuLayoutItem{.id = id, .properties = properties(id, names), .children = {}});
    }
    return item;
}

void DBusMenuExporter::trigger(int id, const QString &eventId)
{
    // Id 0 needs its own test because contains() accepts it, and the lookup below would use index
    // -1.
    if (eventId != u"clicked" || id == 0 || !contains(id))
        return;
    QAction *action = m_actions.at(id - 1);
    // Queued, so that the host gets its reply before the popup grabs the
    // pointer or the application quits.
    if (action->isEnabled() && !action->isSeparator())
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
}

// Sends an error only while a D-Bus call is being handled; a direct C++ call gets just the return
// value.
void DBusMenuExporter::failCall(const QString &message)
{
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, message);
}

DBusMenuAdaptor::DBusMenuAdaptor(DBusMenuExporter *menu) : QDBusAbstractAdaptor(menu), m_menu(menu)
{
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                DBusMenuLayoutItem &layout)
{
    if (!m_menu->contains(parentId))
        m_menu->failCall(QStringLiteral("no menu item %1").arg(parentId));
    // Still runs after failCall(), but once an error reply is sent Qt ignores what the method
    // returns.
    layout = m_menu->layout(parentId, recursionDepth, propertyNames);
    return m_menu->revision();
}

// Unknown ids are skipped without an error, so the answer can be shorter than the request.
DBusMenuItemList DBusMenuAdaptor::GetGroupProperties(const QList<int> &ids,
                                                     const QStringList &propertyNames)
{
    DBusMenuItemList items;
    for (int id : ids) {
        if (m_menu->contains(id))
            items.append(
                DBusMenuItem{.id = id, .properties = m_menu->properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString &name)
{
    const QVariantMap properties = m_menu->properties(id, {name});
    // Catches both an unknown id and a missing property, such as the label of a separator.
    if (!properties.contains(name)) {
        m_menu->failCall(QStringLiteral("menu item %1 has no property %2").arg(id).arg(name));
        return QDBusVariant(QString());
    }
    return QDBusVariant(properties.value(name));
}

void DBusMenuAdaptor::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    m_menu->trigger(id, eventId);
}

// Handles the known ids and returns the rest: with five entries shown, clicks on 2 and 9 trigger
// the second action and return 9. A known id with another event type does nothing and is no error.
QList<int> DBusMenuAdaptor::EventGroup(const QList<DBusMenuEvent> &events)
{
    QList<int> idErrors;
    for (const DBusMenuEvent &event : events) {
        if (m_menu->contains(event.id))
            m_menu->trigger(event.id, event.eventId);
        else
            idErrors.append(event.id);
    }
    return idErrors;
}

bool DBusMenuAdaptor::AboutToShow(int)
{
    // False tells the host that it need not fetch the layout again before showing the menu.
    return false;
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    idErrors.clear();
    for (int id : ids) {
        if (!m_menu->contains(id))
            idErrors.append(id);
    }
    // The empty list says that no submenu needs an update; unknown ids go back through idErrors
    // instead.
    return {};
}
