#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class DBusMenuAdaptor;
class QAction;

// Wire types of com.canonical.dbusmenu.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

struct DBusMenuItemKeys {
    int id = 0;
    QStringList properties;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    // Never empty: QtDBus derives the signature from a default value, and an
    // empty variant has none.
    QDBusVariant data{QVariant(0)};
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(DBusMenuLayoutItem)
Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuItemKeys)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys);
QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event);
const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event);

// Publishes a fixed, flat list of actions as a dbusmenu, the menu that tray
// hosts draw for a StatusNotifierItem. Item n + 1 is action n; the root is 0.
// A "clicked" event triggers the action. The entries can be withdrawn, leaving
// an empty root, for a host that would otherwise give the left click to them.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    DBusMenuExporter(QList<QAction *> actions, QObject *parent = nullptr);

    static void registerTypes();

    DBusMenuLayoutItem layout(int parentId, int depth, const QStringList &names) const;
    // Empty names ask for every property.
    QVariantMap properties(int id, const QStringList &names) const;
    bool contains(int id) const;
    void trigger(int id, const QString &eventId);
    // Answers the D-Bus caller with an error, when there is one.
    void failCall(const QString &message);

    // Shows or withdraws every entry; hosts learn it from LayoutUpdated.
    void setEntriesShown(bool shown);
    // The layout's version, one more at each change.
    uint revision() const { return m_revision; }

private:
    static constexpr uint initialRevision = 1;

    QList<QAction *> m_actions;
    DBusMenuAdaptor *m_adaptor;
    bool m_entriesShown = true;
    uint m_revision = initialRevision;
};

// The com.canonical.dbusmenu interface of a DBusMenuExporter.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit DBusMenuAdaptor(DBusMenuExporter *menu);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // Parameters spell out QList<...>: QtDBus finds parameter types by name,
    // and it does not know our aliases.
public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                   DBusMenuLayoutItem &layout);
    QList<DBusMenuItem> GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    QDBusVariant GetProperty(int id, const QString &name);
    void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    QList<int> EventGroup(const QList<DBusMenuEvent> &events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItem> &updatedProps,
                                const QList<DBusMenuItemKeys> &removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter *m_menu;
};
