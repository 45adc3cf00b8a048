#include "Corvel/DBusMenuExporter.h"
#include "Corvel/StatusItem.h"
#include "support/LogCapture.h"
#include "support/PrivateSessionBus.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QAction>
#include <QApplication>
#include <QDBusReply>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PopupAnchor)

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Receives the item's D-Bus signals the way a panel subscribes to them.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    QStringList received;
    QStringList labels;
public slots:
    void newIcon() { received << QStringLiteral("NewIcon"); }
    void newToolTip() { received << QStringLiteral("NewToolTip"); }
    void newLabel(const QString &label, const QString &) { labels << label; }
};

} // namespace

class tst_StatusItem : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestStatusNotifierWatcher> m_watcher;
    std::unique_ptr<StatusItem> m_item;

    QDBusMessage callItem(const QString &interface, const QString &path, const QString &method,
                          const QVariantList &arguments = {})
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_item->serviceName(), path, interface, method);
        call.setArguments(arguments);
        // The item answers on this thread: keep its event loop running meanwhile.
        return m_watcher->connection().call(call, QDBus::BlockWithGui);
    }

    QVariant itemProperty(const QString &name)
    {
        const QDBusMessage reply =
            callItem(QStringLiteral("org.freedesktop.DBus.Properties"),
                     StatusItem::itemObjectPath(), QStringLiteral("Get"), {itemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    void startRegistered()
    {
        QVERIFY(m_watcher->start());
        m_item = std::make_unique<StatusItem>();
        m_item->start();
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        QCOMPARE(m_watcher->registeredItems(), QStringList{m_item->serviceName()});
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        qRegisterMetaType<PopupAnchor>();
    }

    void init() { m_watcher = std::make_unique<TestStatusNotifierWatcher>(); }

    void cleanup()
    {
        m_item.reset();
        m_watcher.reset();
    }

    void registersUnderThePidNamedService()
    {
        startRegistered();
        QCOMPARE(m_item->serviceName().section(u'-', 0, 1),
                 QStringLiteral("org.kde.StatusNotifierItem-%1")
                     .arg(QCoreApplication::applicationPid()));
    }

    void publishesItsPropertiesToThePanel()
    {
        startRegistered();
        m_item->setIconName(QStringLiteral("corvel-impersonating"));
        m_item->setToolTip(QStringLiteral("my-project"));
        m_item->setLabel(QStringLiteral("my-project"));

        QCOMPARE(itemProperty("Category").toString(), QStringLiteral("ApplicationStatus"));
        QCOMPARE(itemProperty("Id").toString(), QStringLiteral("corvel"));
        QCOMPARE(itemProperty("Title").toString(), QStringLiteral("Corvel"));
        QCOMPARE(itemProperty("Status").toString(), QStringLiteral("Active"));
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-impersonating"));
        QCOMPARE(itemProperty("ItemIsMenu").toBool(), false);
        QCOMPARE(itemProperty("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
        QCOMPARE(itemProperty("XAyatanaLabel").toString(), QStringLiteral("my-project"));
        QCOMPARE(itemProperty("XAyatanaLabelGuide").toString(), QStringLiteral("my-project"));

        const auto toolTip = qdbus_cast<SniToolTip>(itemProperty("ToolTip"));
        QCOMPARE(toolTip.title, QStringLiteral("my-project"));
        QCOMPARE(toolTip.iconName, QStringLiteral("corvel-impersonating"));

        // Run from the tests' folder there is no theme folder beside the binary.
        const QString themePath = itemProperty("IconThemePath").toString();
        QVERIFY(themePath.isEmpty() ||
                QFileInfo::exists(themePath + "/hicolor/scalable/apps/corvel.svg"));
    }

    void iconPixmapsAreArgbInNetworkByteOrder()
    {
        startRegistered();
        const auto pixmaps = qdbus_cast<SniPixmapList>(itemProperty("IconPixmap"));
        QList<int> sizes;
        for (const SniPixmap &pixmap : pixmaps) {
            sizes << pixmap.width;
            QCOMPARE(pixmap.height, pixmap.width);
            QCOMPARE(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        }
        QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));

        // The cloud's middle is opaque and the corner transparent: the alpha
        // byte comes first in each pixel.
        const SniPixmap &large = pixmaps.last();
        const auto pixel = [&](int x, int y) {
            return qFromBigEndian<quint32>(large.argb.constData() + (y * large.width + x) * 4);
        };
        QCOMPARE(quint8(large.argb.at((40 * 64 + 32) * 4)), quint8(0xff));
        QCOMPARE(pixel(32, 40) >> 24, 0xffu);
        QCOMPARE(pixel(0, 0) >> 24, 0u);
        QCOMPARE(pixel(32, 40) & 0xffffff, 0xbebebeu);
    }

    void changesAreSignalledToThePanel()
    {
        startRegistered();
        SignalRecorder recorder;
        QDBusConnection panel = m_watcher->connection();
        const QString service = m_item->serviceName();
        const QString path = StatusItem::itemObjectPath();
        QVERIFY(panel.connect(service, path, itemInterface, "NewIcon", &recorder, SLOT(newIcon())));
        QVERIFY(panel.connect(service, path, itemInterface, "NewToolTip", &recorder,
                              SLOT(newToolTip())));
        QVERIFY(panel.connect(service, path, itemInterface, "XAyatanaNewLabel", &recorder,
                              SLOT(newLabel(QString, QString))));

        m_item->setLabel(QStringLiteral("alpha"));
        m_item->setLabel(QStringLiteral("alpha")); // unchanged: no signal
        m_item->setIconName(QStringLiteral("corvel-impersonating"));
        QTRY_COMPARE(recorder.labels, QStringList{"alpha"});
        QTRY_COMPARE(recorder.received.count("NewIcon"), 1);
        m_item->setToolTip(QStringLiteral("beta"));
        QTRY_COMPARE(recorder.received.count("NewToolTip"), 2);
    }

    void activateReportsThePoint_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("left click") << "Activate";
        QTest::newRow("middle click") << "SecondaryActivate";
    }

    void activateReportsThePoint()
    {
        QFETCH(QString, method);
        startRegistered();
        QSignalSpy activated(m_item.get(), &StatusItem::activated);
        const QDBusMessage reply = callItem(itemInterface, StatusItem::itemObjectPath(), method,
                                            {QVariant(-120), QVariant(14)});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.count(), 1);
        const auto anchor = activated.at(0).at(0).value<PopupAnchor>();
        QCOMPARE(anchor.activationPoint, std::optional(QPoint(-120, 14)));
        QVERIFY(!anchor.iconGeometry);
    }

    void menuLayoutListsTheFourItems()
    {
        startRegistered();
        QCOMPARE(itemProperty("Menu").value<QDBusObjectPath>().path(),
                 StatusItem::menuObjectPath());
        const QDBusMessage reply =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetLayout"),
                     {QVariant(0), QVariant(-1), QVariant(QStringList())});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().at(0).toUInt(), DBusMenuExporter::revision);
        const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
        QCOMPARE(root.id, 0);
        QCOMPARE(root.properties.value("children-display").toString(), QStringLiteral("submenu"));

        QStringList shown;
        for (const DBusMenuLayoutItem &child : root.children) {
            shown << (child.properties.value("type").toString() == u"separator"
                          ? QStringLiteral("---")
                          : child.properties.value("label").toString());
            QVERIFY(child.properties.value("enabled").toBool());
        }
        QCOMPARE(shown, (QStringList{"Show Corvel", "Open Manager", "Refresh", "---", "Quit"}));

        // Depth 0 is the root alone; a property filter keeps only what is asked.
        const QDBusMessage shallow =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetLayout"),
                     {QVariant(0), QVariant(0), QVariant(QStringList())});
        QVERIFY(qdbus_cast<DBusMenuLayoutItem>(shallow.arguments().at(1)).children.isEmpty());
        const QDBusMessage filtered = callItem(
            menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetGroupProperties"),
            {QVariant::fromValue(QList<int>{2, 5, 42}), QVariant(QStringList{"label"})});
        const auto items = qdbus_cast<DBusMenuItemList>(filtered.arguments().at(0));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(1).id, 5);
        QCOMPARE(items.at(1).properties, (QVariantMap{{"label", QStringLiteral("Quit")}}));

        const QDBusMessage property =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetProperty"),
                     {QVariant(3), QVariant(QStringLiteral("label"))});
        QCOMPARE(property.arguments().at(0).value<QDBusVariant>().variant().toString(),
                 QStringLiteral("Refresh"));
        const QDBusMessage missing =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetProperty"),
                     {QVariant(9), QVariant(QStringLiteral("label"))});
        QCOMPARE(missing.type(), QDBusMessage::ErrorMessage);

        const QDBusMessage all =
            callItem(QStringLiteral("org.freedesktop.DBus.Properties"),
                     StatusItem::menuObjectPath(), QStringLiteral("GetAll"), {menuInterface});
        const auto menuProperties = qdbus_cast<QVariantMap>(all.arguments().value(0));
        QCOMPARE(menuProperties.value("Version").toUInt(), 3u);
        QCOMPARE(menuProperties.value("Status").toString(), QStringLiteral("normal"));
    }

    void menuEventsReachTheProgram()
    {
        startRegistered();
        QSignalSpy show(m_item.get(), &StatusItem::showPopupRequested);
        QSignalSpy manager(m_item.get(), &StatusItem::openManagerRequested);
        QSignalSpy refresh(m_item.get(), &StatusItem::refreshRequested);
        QSignalSpy quit(m_item.get(), &StatusItem::quitRequested);
        const auto event = [&](int id, const QString &eventId) {
            return callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("Event"),
                            {QVariant(id), QVariant(eventId),
                             QVariant::fromValue(QDBusVariant(QString())), QVariant(0u)});
        };

        event(2, QStringLiteral("hovered")); // not a click: nothing happens
        event(1, QStringLiteral("clicked"));
        event(2, QStringLiteral("clicked"));
        QTRY_COMPARE(show.count(), 1);
        QTRY_COMPARE(manager.count(), 1);

        const DBusMenuEventList group{
            {.id = 3, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0},
            {.id = 77, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0},
            {.id = 5, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0}};
        const QDBusMessage reply =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("EventGroup"),
                     {QVariant::fromValue(group)});
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().at(0)), QList<int>{77});
        QTRY_COMPARE(refresh.count(), 1);
        QTRY_COMPARE(quit.count(), 1);
        QCOMPARE(manager.count(), 1);

        const QDBusMessage aboutToShow = callItem(menuInterface, StatusItem::menuObjectPath(),
                                                  QStringLiteral("AboutToShowGroup"),
                                                  {QVariant::fromValue(QList<int>{0, 1, 99})});
        QCOMPARE(qdbus_cast<QList<int>>(aboutToShow.arguments().at(1)), QList<int>{99});
    }

    void registersAgainAfterThePanelRestarts()
    {
        LogCapture capture;
        startRegistered();
        m_watcher->stop();
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::waiting);

        QVERIFY(m_watcher->start());
        QTRY_COMPARE(m_watcher->registeredItems(), QStringList{m_item->serviceName()});
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);

        // The first host is detail; losing it and the next one are news for the journal.
        const QString host = QStringLiteral("StatusNotifierItem host %1 (pid %2)")
                                 .arg(QCoreApplication::applicationName().left(15))
                                 .arg(QCoreApplication::applicationPid());
        QCOMPARE(capture.texts("corvel.tray", QtDebugMsg), QStringList{"shown by the " + host});
        QCOMPARE(capture.texts("corvel.tray", QtWarningMsg),
                 QStringList{"the tray host went away; the icon comes back when one appears"});
        QCOMPARE(capture.texts("corvel.tray", QtInfoMsg), QStringList{"now shown by the " + host});
    }

    void waitsForAPanelThatStartsLater()
    {
        m_item = std::make_unique<StatusItem>();
        m_item->start();
        QTest::qWait(700);
        QCOMPARE(m_item->backend(), StatusItem::Backend::waiting);

        QVERIFY(m_watcher->start());
        QTRY_COMPARE(m_watcher->registeredItems(), QStringList{m_item->serviceName()});
        // The watcher records the item before its reply reaches the item.
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
    }
};

int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_StatusItem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StatusItem.moc"
