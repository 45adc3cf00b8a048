/*
 * Tests the tray icon item over a real D-Bus session bus, with the panel's side played inside the
 * same process. A fake watcher takes the item's registration, and the tests then call the item's
 * properties, methods and menu through the watcher's connection, as a host would. What the item
 * believes about its host comes from the name of the process that owns the watcher, so a test
 * takes on a panel's name before it starts the watcher. Calls are answered on the thread that
 * makes them and signals arrive through the event loop, which is why waits keep that loop running
 * instead of sleeping. The watcher must outlive the item, both in a test and in its clean-up.
 */
#include "Desktop/DBusMenuExporter.h"
#include "Desktop/StatusItem.h"
#include "support/LogCapture.h"
#include "support/PrivateSessionBus.h"
#include "support/TestSettingsPortal.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QAction>
#include <QApplication>
#include <QDBusReply>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <chrono>
#include <memory>
#include <sys/prctl.h>

using namespace std::chrono_literals;
using Scheme = DesktopColorScheme::Scheme;

// Lets a PopupAnchor travel in a QVariant, which is how QSignalSpy keeps the argument of
// activated() and how the test reads it back with value<PopupAnchor>().
Q_DECLARE_METATYPE(PopupAnchor)

namespace {

const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Receives the item's D-Bus signals the way a panel subscribes to them.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    // Signal names in order of arrival, with their arguments where these matter, so one list
    // comparison checks order, number and content together.
    QStringList received;
    // Kept apart from received, so label changes do not disturb the comparisons of the other
    // signals.
    QStringList labels;
public slots:
    // QDBusConnection::connect() finds these slots by their text signature, so a changed parameter
    // type must be changed in the SLOT() strings below as well; a mismatch shows up only at run
    // time, as a connect() that returns false.
    void newIcon() { received << QStringLiteral("NewIcon"); }
    void newToolTip() { received << QStringLiteral("NewToolTip"); }
    // The signal's second string is accepted to match its signature and then dropped; the guide is
    // checked as a property instead.
    void newLabel(const QString &label, const QString &) { labels << label; }
    void newStatus(const QString &status) { received << QStringLiteral("NewStatus ") + status; }
    // Revision first, then the id of the entry whose children changed: "LayoutUpdated 3 0" is
    // revision 3 of the whole menu, since 0 is the root.
    void layoutUpdated(uint revision, int parent)
    {
        received << QStringLiteral("LayoutUpdated %1 %2").arg(revision).arg(parent);
    }
};

// Plays the named panel: the watcher this test runs is then owned by a
// process of that name, as StatusItem sees it in /proc.
class ProcessName {
public:
    // PR_SET_NAME names the calling thread, so this works only on the main thread, whose name is
    // the one shown for the process. The kernel keeps 15 characters and cuts off the rest. The
    // object must exist before the watcher starts, and must live as long as the name is to be
    // seen.
    explicit ProcessName(const char *name)
    {
        prctl(PR_GET_NAME, m_original);
        prctl(PR_SET_NAME, name);
    }
    ~ProcessName() { prctl(PR_SET_NAME, m_original); }
    // A copy would restore the name a second time, possibly while another panel is being played.
    ProcessName(const ProcessName &) = delete;
    ProcessName &operator=(const ProcessName &) = delete;

private:
    // PR_GET_NAME writes up to 16 bytes with the terminating null; the zeroed extra byte keeps the
    // string terminated in any case.
    char m_original[17] = {};
};

// The colour at the middle of the item's largest pixmap.
QColor middleOf(const SniPixmapList &pixmaps)
{
    // The item sends its sizes in ascending order, so the last is the largest. The list must not
    // be empty: last() has nothing to refer to then, so a failed property read must not get this
    // far.
    const SniPixmap &large = pixmaps.last();
    // The point lies an eighth of the height below the centre, inside the cloud's body. For 64 by
    // 64 pixels that is row 32 + 8 = 40, column 32, so the offset is (40 * 64 + 32) * 4 = 10368
    // bytes.
    const int offset = ((large.height / 2 + large.height / 8) * large.width + large.width / 2) * 4;
    // Read as big-endian, the four bytes become 0xAARRGGBB whatever the machine's byte order.
    // fromRgba() keeps the alpha, so comparing with an opaque QColor also checks that the pixel is
    // opaque.
    return QColor::fromRgba(qFromBigEndian<quint32>(large.argb.constData() + offset));
}

} // namespace

// A test gets its own watcher from init() and makes its own item, mostly through
// startRegistered(), so no registration, tint or label carries over to the next one.
class tst_StatusItem : public QObject {
    Q_OBJECT
private:
    // Declared before the item so that it is destroyed after it, the order cleanup() keeps too.
    std::unique_ptr<TestStatusNotifierWatcher> m_watcher;
    std::unique_ptr<StatusItem> m_item;

    // Sends one method call from the watcher's connection to the item and returns the raw answer.
    // A D-Bus error comes back as a message of type ErrorMessage, not as a test failure, so
    // callers that expect success must check the type or the contents.
    QDBusMessage callItem(const QString &interface, const QString &path, const QString &method,
                          const QVariantList &arguments = {})
    {
        // The argument order here is path, interface, method, while callItem() itself takes the
        // interface first; swapping the two strings would still compile.
        QDBusMessage call = QDBusMessage::createMethodCall(
            TestStatusNotifierWatcher::itemOfThisProcess(), path, interface, method);
        call.setArguments(arguments);
        // The item answers on this thread: keep its event loop running meanwhile.
        return m_watcher->connection().call(call, QDBus::BlockWithGui);
    }

    // Asks for the layout below entry 0 to unlimited depth (-1) and with no property filter (an
    // empty list), then collects the labels of the root's direct children. A separator has no
    // label and gives an empty string, so the usual menu reads "Show Corvel", "Open Manager",
    // "Refresh", "", "Quit".
    QStringList menuLabels()
    {
        const QDBusMessage reply =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("GetLayout"),
                     {QVariant(0), QVariant(-1), QVariant(QStringList())});
        QStringList labels;
        for (const DBusMenuLayoutItem &child :
             qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1)).children)
            labels << child.properties.value("label").toString();
        return labels;
    }

    // Reads through the standard Properties interface, whose Get wraps the value in a QDBusVariant
    // that has to be unwrapped. An error gives an invalid QVariant, which converts to an empty
    // string, false or an empty list, so a comparison with one of those does not by itself show
    // that the property exists.
    QVariant itemProperty(const QString &name)
    {
        const QDBusMessage reply =
            callItem(QStringLiteral("org.freedesktop.DBus.Properties"),
                     StatusItem::itemObjectPath(), QStringLiteral("Get"), {itemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QVariant();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // Brings the fake panel up first and then the item, and returns once the item knows it is
    // registered. A failed check in here returns from this helper only; the calling test goes on
    // with its next line. A test that plays a named panel creates its ProcessName before this
    // call.
    void startRegistered()
    {
        QVERIFY(m_watcher->start());
        m_item = std::make_unique<StatusItem>();
        m_item->start();
        // Registration is a D-Bus exchange that finishes in the event loop, so the state is polled
        // and not read just once.
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        QCOMPARE(m_watcher->registeredItems(),
                 QStringList{TestStatusNotifierWatcher::itemOfThisProcess()});
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so without a private bus nothing here
        // touches the user's own session.
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        qRegisterMetaType<PopupAnchor>();
    }

    // The watcher is only created here; it is started by the test, since some tests need the time
    // before a host exists.
    void init() { m_watcher = std::make_unique<TestStatusNotifierWatcher>(); }

    void cleanup()
    {
        // The item goes while its watcher is still there. QtTest calls cleanup() after a failed
        // test as well, so a test that returned early leaves nothing running.
        m_item.reset();
        m_watcher.reset();
    }

    void registersUnderThePidNamedService()
    {
        startRegistered();
        // Compares the first two dash-separated fields only: of a service such as
        // org.kde.StatusNotifierItem-1-1 that is org.kde.StatusNotifierItem-1, and the last number
        // is left open.
        QCOMPARE(m_watcher->registeredItems().value(0).section(u'-', 0, 1),
                 QStringLiteral("org.kde.StatusNotifierItem-%1")
                     .arg(QCoreApplication::applicationPid()));
    }

    void publishesItsPropertiesToThePanel()
    {
        // No panel is being played, so the owner carries the test's own process name and the item
        // treats its host as unknown.
        startRegistered();
        m_item->setIconName(QStringLiteral("corvel-impersonating"));
        m_item->setToolTip(QStringLiteral("my-project"));
        m_item->setLabel(QStringLiteral("my-project"));

        QCOMPARE(itemProperty("Category").toString(), QStringLiteral("ApplicationStatus"));
        QCOMPARE(itemProperty("Id").toString(), QStringLiteral("corvel"));
        QCOMPARE(itemProperty("Title").toString(), QStringLiteral("Corvel"));
        QCOMPARE(itemProperty("Status").toString(), QStringLiteral("Active"));
        // A host of unknown colours that does not recolour: the outlined icon.
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-impersonating"));
        QCOMPARE(itemProperty("ItemIsMenu").toBool(), false);
        QCOMPARE(itemProperty("Menu").value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
        QCOMPARE(itemProperty("XAyatanaLabel").toString(), QStringLiteral("my-project"));
        QCOMPARE(itemProperty("XAyatanaLabelGuide").toString(), QStringLiteral("my-project"));

        const auto toolTip = qdbus_cast<SniToolTip>(itemProperty("ToolTip"));
        QCOMPARE(toolTip.title, QStringLiteral("my-project"));
        // The tooltip carries the icon's name too, so a new icon also changes the tooltip.
        QCOMPARE(toolTip.iconName, QStringLiteral("corvel-impersonating"));

        // Run from the tests' folder there is no theme folder beside the binary.
        const QString themePath = itemProperty("IconThemePath").toString();
        QVERIFY(themePath.isEmpty() || QFileInfo::exists(themePath + "/hicolor/index.theme"));
    }

    // The folder named as IconThemePath holds a whole icon theme, index and
    // all, in the build tree and in every prefix the install rules serve.
    void iconThemePathIsAnIconThemeInEveryLayout_data()
    {
        // An empty prefix stands for the build tree, where nothing is installed; the other rows
        // are real install prefixes placed below a temporary folder.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("build tree") << QString();
        QTest::newRow("/usr") << "/usr";
        QTest::newRow("/usr/local") << "/usr/local";
        QTest::newRow("/opt") << "/opt/corvel";
    }

    void iconThemePathIsAnIconThemeInEveryLayout()
    {
        QFETCH(QString, prefix);
        QTemporaryDir root;
        QString binaryDir = QStringLiteral(CORVEL_BUILD_DIR "/bin");
        if (!prefix.isEmpty()) {
            QProcess install;
            install.setProcessChannelMode(QProcess::MergedChannels);
            // The prefix is appended to the temporary folder, so /usr becomes a usr folder inside
            // it and the system's own is not written to. Merged channels put cmake's error output
            // into the failure message below.
            install.start("cmake",
                          {"--install", CORVEL_BUILD_DIR, "--prefix", root.path() + prefix});
            QVERIFY(install.waitForFinished(120000));
            QVERIFY2(install.exitCode() == 0, install.readAll().constData());
            binaryDir = root.path() + prefix + "/bin";
        }
        const std::optional<QString> found = StatusItem::iconThemePath(binaryDir);
        QVERIFY2(found, qPrintable(binaryDir));
        const QString themePath = *found;
        // The folder has to belong to the layout under test; a copy of the theme found elsewhere
        // on the machine would otherwise pass.
        QVERIFY(themePath.startsWith(prefix.isEmpty() ? QStringLiteral(CORVEL_BUILD_DIR)
                                                      : root.path() + prefix));

        // What a host needs to find "corvel-symbolic" by name in that folder
        // alone: an index that lists the folder the icons are in.
        QSettings index(themePath + "/hicolor/index.theme", QSettings::IniFormat);
        // A theme index is an INI file, so the group and the key are joined by a slash. QSettings
        // splits a comma-separated value into a list, and toStringList() also takes a single
        // entry, which comes as a plain string.
        QVERIFY(index.value("Icon Theme/Directories").toStringList().contains("scalable/status"));
        QCOMPARE(index.value("scalable/status/Type").toString(), QStringLiteral("Scalable"));
        // Every name the item may tell a host.
        for (const QString base : {"corvel", "corvel-impersonating"}) {
            // The twelve combinations name eight different files, four for each base: the plain
            // name and those ending in -symbolic, -light and -dark.
            for (const bool recolours : {true, false}) {
                for (const auto preference :
                     {std::optional<DesktopColorScheme::Scheme>(), std::optional(Scheme::light),
                      std::optional(Scheme::dark)}) {
                    const QString name = StatusIcon::choose(base, recolours, preference).iconName;
                    QVERIFY2(
                        QFileInfo::exists(themePath + "/hicolor/scalable/status/" + name + ".svg"),
                        qPrintable(name));
                }
            }
        }
        if (!prefix.isEmpty()) {
            // The system's hicolor theme gets the icons, not a second index.
            const QString shared = root.path() + prefix + "/share/icons/hicolor";
            QVERIFY(QFileInfo::exists(shared + "/scalable/status/corvel-symbolic.svg"));
            QVERIFY(!QFileInfo::exists(shared + "/index.theme"));
        }
    }

    void iconPixmapsAreArgbInNetworkByteOrder()
    {
        startRegistered();
        const auto pixmaps = qdbus_cast<SniPixmapList>(itemProperty("IconPixmap"));
        QList<int> sizes;
        for (const SniPixmap &pixmap : pixmaps) {
            sizes << pixmap.width;
            QCOMPARE(pixmap.height, pixmap.width);
            // Four bytes a pixel with no padding at the ends of rows: 16384 bytes at size 64. A
            // host reads the data by that rule, as does the offset arithmetic here.
            QCOMPARE(pixmap.argb.size(), pixmap.width * pixmap.height * 4);
        }
        // The order is part of the check, because middleOf() takes the last pixmap for the
        // largest.
        QCOMPARE(sizes, (QList<int>{16, 22, 24, 32, 48, 64}));

        // The cloud's middle is opaque and the corner transparent: the alpha
        // byte comes first in each pixel.
        const SniPixmap &large = pixmaps.last();
        const auto pixel = [&](int x, int y) {
            return qFromBigEndian<quint32>(large.argb.constData() + (y * large.width + x) * 4);
        };
        // Looks at the single byte, without the big-endian read used below, so it shows directly
        // that alpha is the first byte of the pixel.
        QCOMPARE(quint8(large.argb.at((40 * 64 + 32) * 4)), quint8(0xff));
        QCOMPARE(pixel(32, 40) >> 24, 0xffu);
        QCOMPARE(pixel(0, 0) >> 24, 0u);
        // This grey is the same in its three channels, so it cannot tell red from blue; the tests
        // that compare a rule's red or the scheme's colours do that.
        QCOMPARE(pixel(32, 40) & 0xffffff, 0xf6f6f6u);
    }

    // Plasma draws an image it is sent at scale 1 (blurred at scale 2) and
    // looks no name up while it has one; by name it finds the icon in its
    // desktop theme and draws it at the screen's scale. So with our theme
    // folder beside us it is told the names alone, and without one (nothing
    // to find the names in) the images still. Other hosts get both.
    void plasmaIsToldTheIconsByNameAlone()
    {
        // The item looks for a folder of this name beside the running binary, which here is the
        // test itself, so it would be seen by the other tests as well if it stayed.
        const QString folder = QCoreApplication::applicationDirPath() + "/icons";
        // Checked before the guard below exists: a folder that was already there makes the test
        // stop without deleting it.
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        // Runs when the function is left, also through a failed check, which returns early.
        auto removeTheme = qScopeGuard([&] { QDir(folder).removeRecursively(); });
        // Counts the pixmaps in a property. A failed read counts as 0 too, so the checks for more
        // than 0 before the folder is made show that the properties do answer.
        const auto images = [this](const char *property) {
            return qdbus_cast<SniPixmapList>(itemProperty(QString::fromLatin1(property))).size();
        };
        {
            // Ends with this block, so the real name is back before the next panel is played.
            const ProcessName plasma("kded5");
            startRegistered();
            QCOMPARE(m_item->host(), TrayHost::Kind::plasma);
            QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-symbolic"));
            QVERIFY(images("IconPixmap") > 0);
            QVERIFY(images("AttentionIconPixmap") > 0);

            // The folder appears while the item is already registered, and the answers below
            // change without a restart or a new registration.
            const QDir theme(folder + "/hicolor/scalable/status");
            QVERIFY(theme.mkpath("."));
            QVERIFY(QFile::copy(CORVEL_SOURCE_DIR "/resources/icons/hicolor/index.theme",
                                folder + "/hicolor/index.theme"));
            QVERIFY(QFile::copy(CORVEL_SOURCE_DIR
                                "/resources/icons/hicolor/scalable/status/corvel-symbolic.svg",
                                theme.filePath("corvel-symbolic.svg")));
            // The item gives the path with symbolic links resolved, so the expected one is
            // resolved as well.
            QCOMPARE(itemProperty("IconThemePath").toString(), QDir(folder).canonicalPath());
            QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-symbolic"));
            QCOMPARE(itemProperty("AttentionIconName").toString(),
                     QStringLiteral("corvel-attention-symbolic"));
            QCOMPARE(images("IconPixmap"), 0);
            QCOMPARE(images("AttentionIconPixmap"), 0);
        }
        // Another host, the same folder: names and images.
        m_item.reset();
        // The item was dropped first because it must not outlive its watcher. The new one starts
        // only in startRegistered(), by when the new name is in place.
        m_watcher = std::make_unique<TestStatusNotifierWatcher>();
        const ProcessName xfce("xfce4-panel");
        startRegistered();
        QCOMPARE(m_item->host(), TrayHost::Kind::xfce);
        QVERIFY(images("IconPixmap") > 0);
        QVERIFY(images("AttentionIconPixmap") > 0);
    }

    // GNOME's extension gives a left click to the menu whenever it has
    // entries: there the menu is empty, Activate gets the left click, and its
    // answer keeps the extension sending it for single clicks.
    void gnomeGetsNoMenuEntriesAndASingleClick()
    {
        const ProcessName gnome("gnome-shell");
        startRegistered();
        QCOMPARE(m_item->host(), TrayHost::Kind::gnomeShell);
        // An empty list could also come from an unreadable layout, but menuLabels() takes the
        // second argument of the reply, which an error does not have.
        QCOMPARE(menuLabels(), QStringList());
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-symbolic"));

        QSignalSpy activated(m_item.get(), &StatusItem::activated);
        const QDBusMessage reply = callItem(itemInterface, StatusItem::itemObjectPath(), "Activate",
                                            {QVariant(1200), QVariant(14)});
        // The click is carried out although the call is answered with an error: activated() is
        // still expected exactly once below.
        QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(
            reply.errorName(),
            QStringLiteral("org.gtk.GDBus.UnmappedGError.Quark._g_2dio_2derror_2dquark.Code19"));
        QTRY_COMPARE(activated.count(), 1);
        // A middle click is answered as usual.
        QCOMPARE(callItem(itemInterface, StatusItem::itemObjectPath(), "SecondaryActivate",
                          {QVariant(1200), QVariant(14)})
                     .type(),
                 QDBusMessage::ReplyMessage);
    }

    void menuComesBackWhenAnotherHostTakesOver()
    {
        {
            // The inner block makes the first host GNOME and gives the name back at its end,
            // before the watcher starts again, so the second host is an unknown one.
            const ProcessName gnome("gnome-shell");
            startRegistered();
            QCOMPARE(menuLabels(), QStringList());
            m_watcher->stop();
            // Waits until the item has noticed the loss; a restart before that would not test a
            // change of host.
            QTRY_COMPARE(m_item->backend(), StatusItem::Backend::waiting);
        }
        QVERIFY(m_watcher->start());
        SignalRecorder recorder;
        // Subscribed before the event loop next runs, so the layout signal sent while the item
        // registers again cannot be missed.
        QVERIFY(m_watcher->connection().connect(
            TestStatusNotifierWatcher::itemOfThisProcess(), StatusItem::menuObjectPath(),
            menuInterface, "LayoutUpdated", &recorder, SLOT(layoutUpdated(uint, int))));
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        QCOMPARE(m_item->host(), TrayHost::Kind::unknown);
        // A fresh menu is at revision 1, emptying it for GNOME makes 2 and filling it again makes
        // 3. Hosts compare revisions to know whether their copy is old, so the number has to grow
        // across a change of host.
        QTRY_COMPARE(recorder.received, QStringList{"LayoutUpdated 3 0"});
        QCOMPARE(menuLabels(), (QStringList{"Show Corvel", "Open Manager", "Refresh", "", "Quit"}));
        QCOMPARE(callItem(itemInterface, StatusItem::itemObjectPath(), "Activate",
                          {QVariant(1200), QVariant(14)})
                     .type(),
                 QDBusMessage::ReplyMessage);
    }

    // A host that draws icons as they are gets the icon, by name and in
    // pixmaps, in the colour that stands out on the desktop's scheme, and
    // follows a change of scheme.
    void followsTheDesktopsColorScheme()
    {
        // The portal is up before the item starts, so the preference is there to be asked for; the
        // answer may still come after registration, hence the polling below.
        TestSettingsPortal portal(1); // prefers dark
        QVERIFY(portal.start());
        startRegistered();
        QTRY_COMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-light"));
        QCOMPARE(middleOf(qdbus_cast<SniPixmapList>(itemProperty("IconPixmap"))),
                 QColor(0xee, 0xee, 0xec));

        // Connected only after the dark icon has arrived, so the count below covers the change to
        // light alone.
        SignalRecorder recorder;
        QVERIFY(m_watcher->connection().connect(TestStatusNotifierWatcher::itemOfThisProcess(),
                                                StatusItem::itemObjectPath(), itemInterface,
                                                "NewIcon", &recorder, SLOT(newIcon())));
        portal.setColorScheme(2); // prefers light
        QTRY_COMPARE(recorder.received.count("NewIcon"), 1);
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-dark"));
        QCOMPARE(middleOf(qdbus_cast<SniPixmapList>(itemProperty("IconPixmap"))),
                 QColor(0x2e, 0x34, 0x36));
        portal.setColorScheme(0); // no preference: the outlined icon, by name
        QTRY_COMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel"));
    }

    void changesAreSignalledToThePanel()
    {
        startRegistered();
        SignalRecorder recorder;
        QDBusConnection panel = m_watcher->connection();
        const QString service = TestStatusNotifierWatcher::itemOfThisProcess();
        const QString path = StatusItem::itemObjectPath();
        QVERIFY(panel.connect(service, path, itemInterface, "NewIcon", &recorder, SLOT(newIcon())));
        QVERIFY(panel.connect(service, path, itemInterface, "NewToolTip", &recorder,
                              SLOT(newToolTip())));
        QVERIFY(panel.connect(service, path, itemInterface, "XAyatanaNewLabel", &recorder,
                              SLOT(newLabel(QString, QString))));

        // A repeated value must stay quiet, or a panel would redraw for nothing.
        m_item->setLabel(QStringLiteral("alpha"));
        m_item->setLabel(QStringLiteral("alpha")); // unchanged: no signal
        m_item->setIconName(QStringLiteral("corvel-impersonating"));
        QTRY_COMPARE(recorder.labels, QStringList{"alpha"});
        QTRY_COMPARE(recorder.received.count("NewIcon"), 1);
        m_item->setToolTip(QStringLiteral("beta"));
        // Two in total: one came with the new icon, whose name the tooltip carries, and one comes
        // with the new text.
        QTRY_COMPARE(recorder.received.count("NewToolTip"), 2);
    }

    // A context rule's colour, whatever the host: by a name of our theme and
    // in the pixmaps; the tooltip's two parts as a panel reads them.
    void wearsTheRulesColourEverywhere()
    {
        ProcessName gnome("gnome-shell");
        startRegistered();
        QTRY_COMPARE(m_item->host(), TrayHost::Kind::gnomeShell);
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-symbolic"));
        // The tint wins over the symbolic name GNOME was given a moment ago: a host that recolours
        // symbolic icons would lose the rule's colour.
        m_item->setTint(RuleColor::red);
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-red"));
        QCOMPARE(middleOf(qdbus_cast<SniPixmapList>(itemProperty("IconPixmap"))),
                 QColor(0xf6, 0x61, 0x51));
        // The first text becomes the tooltip's title and the second its description.
        m_item->setToolTip(QStringLiteral("PROD acme-prod"),
                           QStringLiteral("Project acme-prod matches the rule *prod*"));
        const auto toolTip = qdbus_cast<SniToolTip>(itemProperty("ToolTip"));
        QCOMPARE(toolTip.title, QStringLiteral("PROD acme-prod"));
        QCOMPARE(toolTip.description, QStringLiteral("Project acme-prod matches the rule *prod*"));
        QCOMPARE(toolTip.iconName, QStringLiteral("corvel-red"));
        // Without a tint the choice falls back to what the host and the scheme call for, so
        // nothing of the rule stays behind.
        m_item->setTint(std::nullopt);
        QCOMPARE(itemProperty("IconName").toString(), QStringLiteral("corvel-symbolic"));
    }

    void needsAttentionWithItsIconUntilToldOtherwise()
    {
        startRegistered();
        SignalRecorder recorder;
        QVERIFY(m_watcher->connection().connect(TestStatusNotifierWatcher::itemOfThisProcess(),
                                                StatusItem::itemObjectPath(), itemInterface,
                                                "NewStatus", &recorder, SLOT(newStatus(QString))));
        QCOMPARE(itemProperty("Status").toString(), QStringLiteral("Active"));
        // Ready before it is needed, for hosts that read it once.
        QCOMPARE(itemProperty("AttentionIconName").toString(), QStringLiteral("corvel-attention"));
        const auto pixmaps = qdbus_cast<SniPixmapList>(itemProperty("AttentionIconPixmap"));
        // The same six sizes as the normal icon, sent although no attention is needed yet.
        QCOMPARE(pixmaps.size(), 6);
        QCOMPARE(middleOf(pixmaps), QColor(0x1c, 0x1c, 0x1c)); // the exclamation mark

        m_item->setNeedsAttention(true);
        QCOMPARE(itemProperty("Status").toString(), QStringLiteral("NeedsAttention"));
        QTRY_COMPARE(recorder.received, QStringList{"NewStatus NeedsAttention"});
        // Setting true twice must send one signal. Messages from one sender arrive in order, so a
        // repeated NeedsAttention would stand before Active and the list below would never match.
        m_item->setNeedsAttention(true);
        m_item->setNeedsAttention(false);
        // The property follows the call at once, while the signal has still to pass through the
        // bus.
        QCOMPARE(itemProperty("Status").toString(), QStringLiteral("Active"));
        QTRY_COMPARE(recorder.received,
                     (QStringList{"NewStatus NeedsAttention", "NewStatus Active"}));
    }

    void activateReportsThePoint_data()
    {
        QTest::addColumn<QString>("method");
        // Both clicks are expected to lead to the same activated() signal with the same kind of
        // anchor.
        QTest::newRow("left click") << "Activate";
        QTest::newRow("middle click") << "SecondaryActivate";
    }

    void activateReportsThePoint()
    {
        QFETCH(QString, method);
        startRegistered();
        QSignalSpy activated(m_item.get(), &StatusItem::activated);
        // A negative x is a valid place, on a screen to the left of the main one, and must arrive
        // with its sign.
        const QDBusMessage reply = callItem(itemInterface, StatusItem::itemObjectPath(), method,
                                            {QVariant(-120), QVariant(14)});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(activated.count(), 1);
        const auto anchor = activated.at(0).at(0).value<PopupAnchor>();
        QCOMPARE(anchor.activationPoint, std::optional(QPoint(-120, 14)));
        // The call brings a point only, so the anchor must leave the icon's rectangle empty and
        // not make one up.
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
        // The first revision for a host that gets the full menu from the start; the test of a
        // change of host builds on this number.
        QCOMPARE(reply.arguments().at(0).toUInt(), 1u);
        QCOMPARE(m_item->host(), TrayHost::Kind::unknown);
        const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1));
        QCOMPARE(root.id, 0);
        QCOMPARE(root.properties.value("children-display").toString(), QStringLiteral("submenu"));

        QStringList shown;
        for (const DBusMenuLayoutItem &child : root.children) {
            // The separator is shown as dashes here, so it cannot be mistaken for an entry whose
            // label is missing.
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
        // Of the ids 2, 5 and 42 only the first two exist; the unknown one is left out of the
        // answer and does not fail the call.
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
        // Asking for a single property of an unknown entry is an error, unlike the group call
        // above, which skips the entry.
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
        // The four arguments must have the D-Bus types the method expects: an int, a string, a
        // variant and an unsigned int. That is why the data is wrapped in QDBusVariant and the
        // time is written 0u.
        const auto event = [&](int id, const QString &eventId) {
            return callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("Event"),
                            {QVariant(id), QVariant(eventId),
                             QVariant::fromValue(QDBusVariant(QString())), QVariant(0u)});
        };

        // Uses the same entry that is clicked two lines below, so a hover taken for a click would
        // make the manager's count 2.
        event(2, QStringLiteral("hovered")); // not a click: nothing happens
        event(1, QStringLiteral("clicked"));
        event(2, QStringLiteral("clicked"));
        QTRY_COMPARE(show.count(), 1);
        QTRY_COMPARE(manager.count(), 1);

        // The unknown id stands in the middle on purpose: entry 5 after it must still be handled,
        // which the quit signal shows.
        const DBusMenuEventList group{
            {.id = 3, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0},
            {.id = 77, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0},
            {.id = 5, .eventId = "clicked", .data = QDBusVariant(0), .timestamp = 0}};
        const QDBusMessage reply =
            callItem(menuInterface, StatusItem::menuObjectPath(), QStringLiteral("EventGroup"),
                     {QVariant::fromValue(group)});
        // The reply lists the ids that were not found, here 77 alone.
        QCOMPARE(qdbus_cast<QList<int>>(reply.arguments().at(0)), QList<int>{77});
        QTRY_COMPARE(refresh.count(), 1);
        QTRY_COMPARE(quit.count(), 1);
        QCOMPARE(manager.count(), 1);

        const QDBusMessage aboutToShow = callItem(menuInterface, StatusItem::menuObjectPath(),
                                                  QStringLiteral("AboutToShowGroup"),
                                                  {QVariant::fromValue(QList<int>{0, 1, 99})});
        // The second list of the reply holds the unknown ids; the root 0 and entry 1 are known, so
        // only 99 is in it.
        QCOMPARE(qdbus_cast<QList<int>>(aboutToShow.arguments().at(1)), QList<int>{99});
    }

    // A host that drops the item while we run (GNOME's extension does when its
    // own set-up of the item fails) is asked again, a few times at most; the
    // drop of another program's item is none of ours.
    void registersAgainWhenTheHostDropsTheItem()
    {
        startRegistered();
        const QString service = TestStatusNotifierWatcher::itemOfThisProcess();
        // Made after the first registration, so it counts only the repeated ones and equals the
        // number of the drop in the loop.
        QSignalSpy registered(m_watcher.get(), &TestStatusNotifierWatcher::itemRegistered);
        // If this foreign name were taken for our own, an additional registration would upset the
        // counts below.
        m_watcher->dropItem(QStringLiteral("org.kde.StatusNotifierItem-1-1"));
        for (int drop = 1; drop <= StatusItem::maxReregistrations; ++drop) {
            m_watcher->dropItem(service);
            // Empty right after the drop, because the item can answer only once the event loop
            // runs again.
            QVERIFY(m_watcher->registeredItems().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(registered.count(), drop, 5000);
            QCOMPARE(m_watcher->registeredItems(), QStringList{service});
        }
        m_watcher->dropItem(service);
        // One drop more than the limit. The wait is longer than the delay before a new attempt, so
        // an attempt that should not happen would have been made by now. Adding 500ms turns a sum
        // of whole seconds into milliseconds, the unit qWait() takes.
        QTest::qWait(int((StatusItem::reregisterDelay + 500ms).count()));
        QCOMPARE(registered.count(), StatusItem::maxReregistrations);
        QVERIFY(m_watcher->registeredItems().isEmpty());
    }

    void registersAgainAfterThePanelRestarts()
    {
        // Set up before the item starts, so the message about the first host is caught too.
        LogCapture capture;
        startRegistered();
        m_watcher->stop();
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::waiting);

        QVERIFY(m_watcher->start());
        QTRY_COMPARE(m_watcher->registeredItems(),
                     QStringList{TestStatusNotifierWatcher::itemOfThisProcess()});
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);

        // The first host is detail; losing it and the next one are news for the journal.
        const QString host = QStringLiteral("StatusNotifierItem host %1 (pid %2)")
                                 .arg(QCoreApplication::applicationName().left(15))
                                 .arg(QCoreApplication::applicationPid());
        // The watcher lives in this process, so the host named in the log is the test itself, with
        // its own pid. The name is cut to 15 characters above because the kernel keeps no more.
        // Whole lists are compared, so a second message of the same level would fail.
        QCOMPARE(capture.texts("corvel.tray", QtDebugMsg), QStringList{"shown by the " + host});
        QCOMPARE(capture.texts("corvel.tray", QtWarningMsg),
                 QStringList{"the tray host went away; the icon comes back when one appears"});
        QCOMPARE(capture.texts("corvel.tray", QtInfoMsg), QStringList{"now shown by the " + host});
    }

    void waitsForAPanelThatStartsLater()
    {
        // startRegistered() is not used because it would start the watcher; here the item has to
        // begin with no host at all.
        m_item = std::make_unique<StatusItem>();
        QSignalSpy noHost(m_item.get(), &StatusItem::noHostFound);
        m_item->start();
        // Long enough for the first search to end without a host, and well before the notice is
        // due.
        QTest::qWait(700);
        QCOMPARE(m_item->backend(), StatusItem::Backend::waiting);
        QCOMPARE(noHost.count(), 0);

        // A few seconds without a host: said once, and the wait goes on.
        QTRY_COMPARE_WITH_TIMEOUT(noHost.count(), 1, int((StatusItem::noHostNotice + 2s).count()));
        QVERIFY(m_watcher->start());
        QTRY_COMPARE(m_watcher->registeredItems(),
                     QStringList{TestStatusNotifierWatcher::itemOfThisProcess()});
        // The watcher records the item before its reply reaches the item.
        QTRY_COMPARE(m_item->backend(), StatusItem::Backend::statusNotifierItem);
        // Waits out the notice period once more, now with a host, to show that no second notice
        // follows.
        QTest::qWait(int((StatusItem::noHostNotice + 300ms).count()));
        QCOMPARE(noHost.count(), 1);
    }
};

// Written out instead of QTEST_MAIN because the private bus has to be arranged before QApplication
// exists: Qt opens its session bus connection once and keeps it, so a later change of bus would
// not reach it.
int main(int argc, char **argv)
{
    PrivateSessionBus::ensure(argc, argv);
    QApplication app(argc, argv);
    tst_StatusItem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StatusItem.moc"
