// The real corvel binary on a virtual X server with the real gcloud in a
// temporary configuration directory: once docked in an XEmbed tray (trayer)
// and clicked with xdotool, once registered with a StatusNotifierWatcher of
// ours and activated over D-Bus, once with no tray at all until trayer
// starts. What the popup shows is read through the accessibility tree, as a
// screen reader reads it; the popup's scenarios read it with pyatspi
// (tests/fixtures/atspi-tree) and drive it with xdotool, with a settings
// portal of ours giving the desktop's light or dark preference. Screenshots
// (and the last accessibility tree read) are saved under the build
// directory's e2e-artifacts folder.
#include "Desktop/StatusNotifierItemAdaptor.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/Theme.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TestNotificationServer.h"
#include "support/TestSettingsPortal.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr const char *screenshotVariable = "CORVEL_E2E_SCREENSHOT";
const QString artifactsDir = QStringLiteral(CORVEL_BUILD_DIR "/e2e-artifacts");
constexpr std::chrono::milliseconds timeout = 15s;
// Qt's waits and QTRY_*_WITH_TIMEOUT take milliseconds as an int.
constexpr int msec(std::chrono::milliseconds duration)
{
    return int(duration.count());
}

// The test runs itself as a small X client to save a screenshot.
int saveScreenshot(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    return shot.save(qEnvironmentVariable(screenshotVariable), "PNG") ? 0 : 1;
}

struct Rect {
    QRect geometry;
    QString window;
};

// One object of the accessibility tree, as tests/fixtures/atspi-tree reads it.
struct Accessible {
    QString name;
    QString role;
    QString parent;
    QStringList states;
    QRect rect;
    int depth = 0; // in the tree
    QStringList labelledBy;

    bool has(const char *state) const { return states.contains(QLatin1String(state)); }
};

const QString atspiTree = QStringLiteral(CORVEL_FIXTURES_DIR "/atspi-tree");

// gcloud for the popup's scenarios: the project list from a file (it needs the
// network), a clearing of the CLI impersonation that fails the way gcloud
// fails (WARNING lines first), and the real gcloud for everything else.
constexpr const char *scenarioGCloud = R"(#!/bin/bash
case "$1 $2 $3" in
"projects list --format=json")
    cat "$CORVEL_E2E_PROJECTS"
    exit 0 ;;
"config unset auth/impersonate_service_account")
    printf 'WARNING: Python 3.8 is deprecated; use 3.9 or later.\n' >&2
    printf 'WARNING: Your active configuration impersonates a service account.\n' >&2
    printf 'ERROR: (gcloud.config.unset) Permission denied on the configuration.\n' >&2
    exit 1 ;;
esac
exec /usr/bin/gcloud "$@"
)";

QString missingTool()
{
    for (const char *tool : {"Xvfb", "trayer", "xdotool", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QString::fromLatin1(tool);
    }
    if (!QFileInfo::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"))
        return QStringLiteral("at-spi2-core");
    if (!QFileInfo::exists("/usr/lib/python3/dist-packages/pyatspi/__init__.py"))
        return QStringLiteral("python3-pyatspi");
    return QString();
}

} // namespace

class tst_EndToEnd : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_home;
    std::unique_ptr<TempGCloudDir> m_gcloud;
    QProcess m_xserver;
    QString m_display;
    QProcessEnvironment m_environment;
    std::optional<QDBusConnection> m_accessibilityBus;

    // Runs a helper to its end and gives its standard output.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(program, arguments);
        if (!process.waitForFinished(msec(timeout))) {
            process.kill();
            process.waitForFinished();
        }
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Corvel's visible windows on the X server, by xdotool.
    QList<Rect> corvelWindows()
    {
        QList<Rect> windows;
        const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--class", "corvel"})
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            QHash<QString, int> values;
            const QString shell = run("xdotool", {"getwindowgeometry", "--shell", id});
            for (const QString &line : shell.split(u'\n', Qt::SkipEmptyParts))
                values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
            windows.append(Rect{QRect(values.value("X"), values.value("Y"), values.value("WIDTH"),
                                      values.value("HEIGHT")),
                                id});
        }
        return windows;
    }

    std::optional<QRect> popupGeometry()
    {
        for (const Rect &window : corvelWindows()) {
            if (window.geometry.size() == QSize(400, 750))
                return window.geometry;
        }
        return std::nullopt;
    }

    // The manager window: a normal window of at least 550 x 400.
    std::optional<Rect> managerWindow()
    {
        for (const Rect &window : corvelWindows()) {
            const QSize size = window.geometry.size();
            if (size.width() >= 550 && size.height() >= 400 && size != QSize(400, 750))
                return window;
        }
        return std::nullopt;
    }

    // Opens the manager window with the open popup's "Manager" button (at the
    // footer's leading edge) and saves a picture of each of its five tabs.
    void openManagerFromThePopup(const QString &prefix)
    {
        const QRect popup = *popupGeometry();
        run("xdotool", {"mousemove", QString::number(popup.left() + 50),
                        QString::number(popup.bottom() - 19), "click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(managerWindow().has_value(), msec(timeout));
        QTRY_VERIFY_WITH_TIMEOUT(!popupGeometry().has_value(), msec(timeout));
        const QString window = managerWindow()->window;
        run("xdotool", {"windowfocus", "--sync", window});
        const QList<std::pair<const char *, const char *>> tabs{
            {"configurations", "Configurations"},
            {"service-accounts", "Service Accounts"},
            {"adc", "ADC"},
            {"settings", "Settings"},
            {"about", "About"}};
        for (const auto &[tab, title] : tabs) {
            // The tab's page, named after it, shows: the window has handled
            // the switch (the drawing it asked for included) before it
            // answers the screen reader.
            QTRY_VERIFY_WITH_TIMEOUT(shows(title, "filler"), msec(timeout));
            screenshot(prefix + "-manager-" + tab);
            if (title == std::string_view("Settings")) {
                // A list box is named by its choice, as on every Linux
                // desktop, and labelled first by its own label.
                QStringList labels;
                for (const Accessible &object : tree()) {
                    if (object.role == u"combo box")
                        labels.append(object.labelledBy.value(0) + u'=' + object.name);
                }
                QVERIFY2(labels.contains("Panel label=Icon + Project") &&
                             labels.contains("Colour=Red"),
                         qPrintable(labels.join(", ")));
            }
            run("xdotool", {"key", "--window", window, "ctrl+Tab"});
        }
    }

    // The tray icon's menu: a window of ours neither as small as the icon nor
    // as large as the popup.
    std::optional<QRect> contextMenuGeometry()
    {
        for (const Rect &window : corvelWindows()) {
            const QSize size = window.geometry.size();
            if ((size.width() > 64 || size.height() > 64) && size.width() < 400 &&
                size.height() < 400)
                return window.geometry;
        }
        return std::nullopt;
    }

    // The window that says no panel shows the icon: the one 460 pixels wide.
    std::optional<QRect> noTrayHostWindow()
    {
        for (const Rect &window : corvelWindows()) {
            if (window.geometry.width() == 460)
                return window.geometry;
        }
        return std::nullopt;
    }

    bool displayTakesClients()
    {
        int exitCode = -1;
        run("xdotool", {"getdisplaygeometry"}, &exitCode);
        return exitCode == 0;
    }

    // The tray's window, with trayer started again should it have ended
    // before showing one (it gives up at once on a display it cannot open).
    bool trayerShowsItsWindow(QProcess &trayer)
    {
        if (trayer.state() == QProcess::NotRunning)
            startTrayer(trayer)->waitForStarted();
        return !run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).isEmpty();
    }

    QProcess *startTrayer(QProcess &trayer)
    {
        trayer.setProcessEnvironment(m_environment);
        trayer.setStandardOutputFile(artifactsDir + "/trayer.log", QIODevice::Append);
        trayer.setStandardErrorFile(artifactsDir + "/trayer.log", QIODevice::Append);
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                "--height", "24", "--transparent", "true", "--alpha", "0", "--tint",
                                "0x303030", "--SetDockType", "true"});
        return &trayer;
    }

    std::optional<QRect> trayIconGeometry()
    {
        for (const Rect &window : corvelWindows()) {
            if (window.geometry.width() <= 64 && window.geometry.height() <= 64)
                return window.geometry;
        }
        return std::nullopt;
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(artifactsDir);
        QProcessEnvironment environment = m_environment;
        environment.insert(screenshotVariable, artifactsDir + u'/' + name + ".png");
        QProcess shooter;
        shooter.setProcessEnvironment(environment);
        shooter.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(shooter.waitForFinished(msec(timeout)));
        QCOMPARE(shooter.exitCode(), 0);
    }

    // The names of every accessible object the applications on the bus show.
    QStringList accessibleNames()
    {
        QStringList names;
        QList<QPair<QString, QString>> pending{{QStringLiteral("org.a11y.atspi.Registry"),
                                                QStringLiteral("/org/a11y/atspi/accessible/root")}};
        while (!pending.isEmpty() && names.size() < 5000) {
            const auto [service, path] = pending.takeFirst();
            const QDBusMessage name = m_accessibilityBus->call(
                QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties",
                                               "Get")
                << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name"));
            names << name.arguments().value(0).value<QDBusVariant>().variant().toString();
            const QDBusMessage children = m_accessibilityBus->call(QDBusMessage::createMethodCall(
                service, path, "org.a11y.atspi.Accessible", "GetChildren"));
            if (children.type() != QDBusMessage::ReplyMessage)
                continue;
            const QDBusArgument list = children.arguments().value(0).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                QString childService;
                QDBusObjectPath childPath;
                list.beginStructure();
                list >> childService >> childPath;
                list.endStructure();
                pending.append({childService, childPath.path()});
            }
            list.endArray();
        }
        return names;
    }

    // The popup shows the text to a screen reader (the context card gives each
    // value with its label: "Project: acme").
    bool popupShows(const QString &text) { return accessibleNames().contains(text); }

    // Corvel's accessibility tree as pyatspi reads it (or only the object
    // with the keyboard focus).
    QList<Accessible> tree(bool focusedOnly = false)
    {
        QStringList arguments{QStringLiteral("Corvel")};
        if (focusedOnly)
            arguments.append(QStringLiteral("--focused"));
        QList<Accessible> objects;
        const QString dump = run(atspiTree, arguments);
        if (!focusedOnly) {
            // The last one read stays beside the screenshots.
            QFile last(artifactsDir + "/accessibility-tree.jsonl");
            if (last.open(QIODevice::WriteOnly))
                last.write(dump.toUtf8());
        }
        for (const QString &line : dump.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            Accessible accessible{object.value("name").toString(),
                                  object.value("role").toString(),
                                  object.value("parent").toString(),
                                  {},
                                  QRect(object.value("x").toInt(), object.value("y").toInt(),
                                        object.value("w").toInt(), object.value("h").toInt()),
                                  object.value("depth").toInt(),
                                  {}};
            for (const QJsonValue state : object.value("states").toArray())
                accessible.states.append(state.toString());
            for (const QJsonValue label : object.value("labelled_by").toArray())
                accessible.labelledBy.append(label.toString());
            objects.append(accessible);
        }
        return objects;
    }

    std::optional<Accessible> find(const QString &name, const QString &role = {})
    {
        for (const Accessible &object : tree()) {
            if (object.name == name && (role.isEmpty() || object.role == role))
                return object;
        }
        return std::nullopt;
    }

    // Whether the object of that name and role is on the screen.
    bool shows(const QString &name, const QString &role)
    {
        const std::optional<Accessible> object = find(name, role);
        return object && object->has("showing");
    }

    // The name of the Tab stop that has the focus: a list, when one of its
    // rows has it. What says it has the focus is in names, one object when
    // all is well.
    QString focusedStop(QStringList *names = nullptr)
    {
        const QList<Accessible> focused = tree(true);
        if (names) {
            names->clear();
            for (const Accessible &object : focused)
                names->append(object.name);
        }
        if (focused.isEmpty())
            return QString();
        const Accessible &object = focused.constFirst();
        return object.role == u"list item" ? object.parent : object.name;
    }

    // The names of a list's rows as the tree gives them (its first 40).
    QStringList rowsOf(const QString &list)
    {
        QStringList rows;
        for (const Accessible &object : tree()) {
            if (object.role == u"list item" && object.parent == list)
                rows.append(object.name);
        }
        return rows;
    }

    void click(const QPoint &at, int button = 1)
    {
        run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click",
                        QString::number(button)});
    }

    void key(const QString &keys) { run("xdotool", {"key", "--delay", "30", keys}); }

    // The colour of the popup's own background, a little inside its corner.
    QColor popupBackground(const QString &screenshotName)
    {
        const QImage shot(artifactsDir + u'/' + screenshotName + ".png");
        const QRect popup = *popupGeometry();
        return shot.pixelColor(popup.topLeft() + QPoint(4, popup.height() - 50));
    }

    void setProject(const QString &projectId)
    {
        const TempGCloudDir::Run result = m_gcloud->gcloud({"config", "set", "project", projectId});
        QVERIFY2(result.exitCode == 0, qPrintable(result.stdErr));
    }

    void startCorvel(QProcess &corvel, const QString &logName)
    {
        corvel.setProcessEnvironment(m_environment);
        corvel.setStandardOutputFile(artifactsDir + u'/' + logName);
        corvel.setStandardErrorFile(artifactsDir + u'/' + logName);
        corvel.start(QStringLiteral(CORVEL_BINARY), {});
        QVERIFY(corvel.waitForStarted());
    }

    // Lets the gcloud runs corvel started finish first: they would outlive it
    // and write into the temporary directory after it is removed.
    void stopCorvel(QProcess &corvel)
    {
        const QString children =
            QStringLiteral("/proc/%1/task/%1/children").arg(corvel.processId());
        QElapsedTimer timer;
        timer.start();
        while (std::chrono::milliseconds(timer.elapsed()) < timeout) {
            QFile file(children);
            if (!file.open(QIODevice::ReadOnly) || file.readAll().trimmed().isEmpty())
                break;
            QTest::qWait(50);
        }
        corvel.terminate();
        if (!corvel.waitForFinished(msec(timeout)))
            corvel.kill();
    }

    // A second start hands over to the running instance and exits at once.
    void secondStartOpensTheFirstOnesPopup()
    {
        int exitCode = -1;
        run(QStringLiteral(CORVEL_BINARY), {}, &exitCode);
        QCOMPARE(exitCode, 0);
        QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
    }

    // How long after now each check first held (-1: not within the timeout).
    QList<qint64> millisecondsUntil(const QList<std::function<bool()>> &checks)
    {
        QList<qint64> latencies(checks.size(), -1);
        QElapsedTimer timer;
        timer.start();
        while (latencies.contains(-1) && std::chrono::milliseconds(timer.elapsed()) < timeout) {
            for (qsizetype i = 0; i < checks.size(); ++i) {
                if (latencies.at(i) < 0 && checks.at(i)())
                    latencies[i] = timer.elapsed();
            }
            QTest::qWait(10);
        }
        return latencies;
    }

    // A change made in a terminal should reach what the user sees within a
    // second. A test does not fail on a time (a busy CI machine is slower):
    // it fails when the change never arrives, and reports how long it took,
    // warning past the second.
    static constexpr std::chrono::milliseconds followWithin = 1s;
    static void checkFollowed(const char *what, qint64 latency)
    {
        QVERIFY2(latency >= 0,
                 qPrintable(QStringLiteral("%1 never followed the change").arg(what)));
        if (std::chrono::milliseconds(latency) > followWithin)
            qWarning("%s followed the change after %lld ms, more than %lld ms", what, latency,
                     static_cast<long long>(followWithin.count()));
    }

private slots:
    void initTestCase()
    {
        if (!PrivateSessionBus::isActive())
            QSKIP(qPrintable(PrivateSessionBus::unavailableReason()));
        if (const QString tool = missingTool(); !tool.isEmpty())
            QSKIP(qPrintable(tool + " is not installed; the end-to-end run needs Xvfb, trayer, "
                                    "xdotool, dbus and at-spi2-core"));
        SKIP_WITHOUT_GCLOUD();
        QVERIFY(m_home.isValid());

        // -displayfd picks a free display and tells its number.
        m_xserver.start("Xvfb",
                        {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        QVERIFY(m_xserver.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_xserver.canReadLine(), msec(timeout));
        m_display = u':' + QString::fromLatin1(m_xserver.readLine()).trimmed();

        m_gcloud = std::make_unique<TempGCloudDir>();
        setProject("first-project");

        const QDir home(m_home.path());
        for (const char *folder : {"config", "data", "cache", "runtime"})
            home.mkpath(folder);
        QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        m_environment = m_gcloud->environment();
        m_environment.insert("HOME", m_home.path());
        m_environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        m_environment.insert("XDG_DATA_HOME", home.filePath("data"));
        m_environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        m_environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        m_environment.insert("CORVEL_PREFERENCES_FILE", home.filePath("config/corvel.conf"));
        m_environment.insert("DISPLAY", m_display);
        m_environment.insert("QT_QPA_PLATFORM", "xcb");
        m_environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_environment.remove("WAYLAND_DISPLAY");
        // The number comes before every client can be served on a busy
        // machine: wait until one is.
        QTRY_VERIFY_WITH_TIMEOUT(displayTakesClients(), msec(timeout));

        // The accessibility bus starts on demand; it must see our temporary
        // home and display, not the user's.
        QDBusConnection session = QDBusConnection::sessionBus();
        QDBusMessage update =
            QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "UpdateActivationEnvironment");
        QMap<QString, QString> activation;
        for (const char *key : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                "XDG_CACHE_HOME", "DISPLAY"})
            activation.insert(key, m_environment.value(key));
        qDBusRegisterMetaType<QMap<QString, QString>>();
        update << QVariant::fromValue(activation);
        const QDBusMessage updated = session.call(update);
        QVERIFY2(updated.type() == QDBusMessage::ReplyMessage, qPrintable(updated.errorMessage()));
        const QDBusMessage address = session.call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        QVERIFY2(address.type() == QDBusMessage::ReplyMessage, qPrintable(address.errorMessage()));
        m_accessibilityBus = QDBusConnection::connectToBus(address.arguments().value(0).toString(),
                                                           QStringLiteral("accessibility"));
        QVERIFY(m_accessibilityBus->isConnected());
        QDir(artifactsDir).removeRecursively();
        QDir().mkpath(artifactsDir);
    }

    void cleanupTestCase()
    {
        if (m_xserver.state() == QProcess::Running) {
            m_xserver.terminate();
            m_xserver.waitForFinished();
        }
    }

    void xembedTrayClickedWithXdotool()
    {
        setProject("first-project");
        QProcess trayer;
        QVERIFY(startTrayer(trayer)->waitForStarted());
        auto stopTrayer = qScopeGuard([&trayer] {
            trayer.terminate();
            trayer.waitForFinished();
        });
        // The tray is there before us, as in a running session.
        QTRY_VERIFY_WITH_TIMEOUT(trayerShowsItsWindow(trayer), msec(timeout));
        // A desktop that prefers dark: the popup and its menus follow it.
        TestSettingsPortal portal(1);
        QVERIFY(portal.start());

        QProcess corvel;
        startCorvel(corvel, "corvel-xembed.log");
        auto stop = qScopeGuard([&] { stopCorvel(corvel); });

        QTRY_VERIFY_WITH_TIMEOUT(trayIconGeometry().has_value(), msec(timeout));
        const QRect icon = *trayIconGeometry();
        QVERIFY(!popupGeometry());
        screenshot("xembed-tray");

        const QPoint centre = icon.center();
        const QStringList click{"mousemove", QString::number(centre.x()),
                                QString::number(centre.y()), "click", "1"};
        run("xdotool", click);
        QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
        // No window manager, so no work area: still below the 24-pixel tray,
        // clear of the icon, inside the screen.
        QVERIFY2(popupGeometry()->top() >= 24, qPrintable(QStringLiteral("popup at %1, icon at %2")
                                                              .arg(popupGeometry()->top())
                                                              .arg(icon.top())));
        QVERIFY(!popupGeometry()->intersects(icon));
        QVERIFY(QRect(0, 0, 1280, 800).contains(*popupGeometry()));
        QTRY_VERIFY_WITH_TIMEOUT(popupShows("Project: first-project"), msec(timeout));
        screenshot("xembed-popup");

        setProject("second-project");
        const qint64 popupLatency =
            millisecondsUntil({[&] { return popupShows("Project: second-project"); }}).at(0);
        qInfo("XEmbed: the popup showed the new project %lld ms after gcloud exited", popupLatency);
        checkFollowed("the popup", popupLatency);
        screenshot("xembed-popup-after-switch");

        run("xdotool", click);
        QTRY_VERIFY_WITH_TIMEOUT(!popupGeometry().has_value(), msec(timeout));
        QVERIFY(!popupShows("Project: second-project"));

        // A right click opens the menu, drawn in the popup's dark palette (the
        // desktop prefers dark) and not in the style's light default: along
        // its right side, where no label reaches, most pixels are about as
        // dark as the popup's background (the style draws menus a shade off
        // the window colour).
        Theme::setScheme(Theme::Scheme::dark);
        auto lightAgain = qScopeGuard([] { Theme::setScheme(Theme::Scheme::light); });
        run("xdotool",
            {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"});
        QTRY_VERIFY_WITH_TIMEOUT(contextMenuGeometry().has_value(), msec(timeout));
        // Its entries show to the screen reader once the menu is up, and the
        // answer comes after the painting queued before it.
        QTRY_VERIFY_WITH_TIMEOUT(shows("Quit", "menu item"), msec(timeout));
        screenshot("xembed-menu");
        const QRect menu = *contextMenuGeometry();
        const QImage shot(artifactsDir + "/xembed-menu.png");
        const int popupLightness = Theme::color(Theme::Color::windowBackground).lightness();
        int dark = 0;
        for (int y = menu.top() + 4; y <= menu.bottom() - 4; ++y)
            dark +=
                std::abs(shot.pixelColor(menu.right() - 6, y).lightness() - popupLightness) < 16;
        QVERIFY2(dark > (menu.height() - 8) / 2,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(dark).arg(menu.height() - 8)));
        run("xdotool", {"key", "Escape"});
        QTRY_VERIFY_WITH_TIMEOUT(!contextMenuGeometry().has_value(), msec(timeout));

        secondStartOpensTheFirstOnesPopup();
        QVERIFY(popupShows("Project: second-project"));

        openManagerFromThePopup("xembed");
    }

    void statusNotifierItemActivatedOverDBus()
    {
        setProject("first-project");
        TestStatusNotifierWatcher panel;
        QVERIFY(panel.start());
        QProcess corvel;
        startCorvel(corvel, "corvel-dbus.log");
        auto stop = qScopeGuard([&] { stopCorvel(corvel); });

        QTRY_VERIFY_WITH_TIMEOUT(!panel.registeredItems().isEmpty(), msec(timeout));
        const QString service = panel.registeredItems().constFirst();
        QVERIFY(service.startsWith(
            QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(corvel.processId())));
        QDBusConnection bus = panel.connection();
        const auto property = [&](const QString &name) {
            QDBusMessage get = QDBusMessage::createMethodCall(
                service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
            get << QStringLiteral("org.kde.StatusNotifierItem") << name;
            return bus.call(get).arguments().value(0).value<QDBusVariant>().variant();
        };
        const auto activate = [&](int x, int y) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
            call << x << y;
            QCOMPARE(bus.call(call).type(), QDBusMessage::ReplyMessage);
        };

        // The icon is published by name (a host of unknown colours: the
        // outlined one), with the theme we ship beside the binary.
        QCOMPARE(property("IconName").toString(), QStringLiteral("corvel"));
        const QString themePath = property("IconThemePath").toString();
        QVERIFY2(QFileInfo::exists(themePath + "/hicolor/index.theme"), qPrintable(themePath));
        QVERIFY(QFileInfo::exists(themePath + "/hicolor/scalable/status/corvel.svg"));
        QVERIFY(QFileInfo::exists(themePath + "/hicolor/scalable/status/corvel-impersonating.svg"));
        QTRY_COMPARE_WITH_TIMEOUT(property("XAyatanaLabel").toString(),
                                  QStringLiteral("first-project"), msec(timeout));
        QVERIFY(!popupGeometry());

        // A panel at the top that clicked at (640, 5); without a work area the
        // panel is taken to reach as far below the click as above it.
        activate(640, 5);
        QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
        QCOMPARE(popupGeometry()->topLeft(), QPoint(640 - 199, 5 + 1 + 5 + 4));
        QTRY_VERIFY_WITH_TIMEOUT(popupShows("Project: first-project"), msec(timeout));
        screenshot("dbus-popup");

        setProject("second-project");
        const QList<qint64> latencies = millisecondsUntil({
            [&] { return popupShows("Project: second-project"); },
            [&] { return property("XAyatanaLabel").toString() == u"second-project"; },
            [&] { return qdbus_cast<SniToolTip>(property("ToolTip")).title == u"second-project"; },
        });
        qInfo("D-Bus: popup %lld ms, label %lld ms, tooltip %lld ms after gcloud exited",
              latencies.at(0), latencies.at(1), latencies.at(2));
        checkFollowed("the popup", latencies.at(0));
        checkFollowed("the label", latencies.at(1));
        checkFollowed("the tooltip", latencies.at(2));

        activate(640, 5);
        QTRY_VERIFY_WITH_TIMEOUT(!popupGeometry().has_value(), msec(timeout));

        secondStartOpensTheFirstOnesPopup();
        QVERIFY(popupShows("Project: second-project"));
        screenshot("dbus-popup-second-start");
    }

    // A bare X server, no tray of any kind: after a few seconds a line on
    // standard error, a desktop notification and a window say so; once a tray
    // starts, the icon docks and the window goes.
    void noTrayHostSaysSoUntilOneStarts()
    {
        TestNotificationServer notifications;
        QVERIFY(notifications.start());
        QProcess corvel;
        startCorvel(corvel, "corvel-no-tray.log");
        auto stop = qScopeGuard([&] { stopCorvel(corvel); });

        QTRY_VERIFY_WITH_TIMEOUT(noTrayHostWindow().has_value(), msec(timeout));
        QVERIFY(!trayIconGeometry());
        QFile log(artifactsDir + "/corvel-no-tray.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString printed = QString::fromUtf8(log.readAll());
        QVERIFY2(printed.contains("no panel shows the tray icon"), qPrintable(printed));
        QVERIFY2(printed.contains("trayer"), qPrintable(printed)); // what to install here
        QTRY_COMPARE_WITH_TIMEOUT(notifications.shown().size(), 1, msec(timeout));
        QCOMPARE(notifications.shown().at(0).appName, QStringLiteral("Corvel"));
        screenshot("no-tray-host");

        QProcess trayer;
        QVERIFY(startTrayer(trayer)->waitForStarted());
        auto stopTrayer = qScopeGuard([&trayer] {
            trayer.terminate();
            trayer.waitForFinished();
        });
        QTRY_VERIFY_WITH_TIMEOUT(trayIconGeometry().has_value(), msec(timeout));
        QTRY_VERIFY_WITH_TIMEOUT(!noTrayHostWindow().has_value(), msec(timeout));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.closed().size(), 1, msec(timeout));
        screenshot("no-tray-host-then-trayer");
    }

    // The popup as a user meets it, with 10,000 projects: opened with
    // Activate, typed into at once, walked with Tab, a project pinned and
    // unpinned with the mouse, a failing Clear at the bottom, both themes of
    // the desktop and the German translation.
    void popupDrivenLikeAUserWithTenThousandProjects()
    {
        const QDir home(m_home.path());
        setProject("team-service-42");
        for (const QStringList &arguments :
             {QStringList{"config", "set", "account", "ann@example.com"},
              QStringList{"config", "set", "auth/impersonate_service_account",
                          "deployer@team-service-42.iam.gserviceaccount.com"}}) {
            const TempGCloudDir::Run result = m_gcloud->gcloud(arguments);
            QVERIFY2(result.exitCode == 0, qPrintable(result.stdErr));
        }
        // gcloud's credential database with the one account.
        int created = -1;
        run("/usr/bin/python3",
            {"-c",
             "import sqlite3, sys; db = sqlite3.connect(sys.argv[1]); "
             "db.execute('CREATE TABLE IF NOT EXISTS credentials (account_id TEXT PRIMARY KEY, "
             "value BLOB)'); db.execute(\"INSERT OR REPLACE INTO credentials VALUES "
             "('ann@example.com', '{}')\"); db.commit()",
             m_gcloud->filePath("credentials.db")},
            &created);
        QCOMPARE(created, 0);
        auto unsetImpersonation = qScopeGuard([this] {
            m_gcloud->gcloud({"config", "unset", "auth/impersonate_service_account"});
        });

        QJsonArray projects;
        for (int i = 1; i <= 10000; ++i)
            projects.append(QJsonObject{{"projectId", QStringLiteral("team-service-%1").arg(i)},
                                        {"name", QStringLiteral("Team Service %1").arg(i)},
                                        {"projectNumber", QString::number(100000 + i)}});
        QFile listing(home.filePath("projects.json"));
        QVERIFY(listing.open(QIODevice::WriteOnly));
        listing.write(QJsonDocument(projects).toJson(QJsonDocument::Compact));
        listing.close();
        QFile wrapper(home.filePath("scenario-gcloud"));
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(scenarioGCloud);
        wrapper.close();
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
        // Preferences of this test's own: the wrapper as the gcloud to run.
        const QString preferencesFile = home.filePath("config/corvel-scenarios.conf");
        Preferences(preferencesFile).setObject(SettingsStore::gcloudPathKey, wrapper.fileName());
        const QProcessEnvironment plain = m_environment;
        m_environment.insert("CORVEL_PREFERENCES_FILE", preferencesFile);
        m_environment.insert("CORVEL_E2E_PROJECTS", listing.fileName());
        auto restore = qScopeGuard([this, plain] { m_environment = plain; });
        const auto pinned = [&](const QString &projectId) {
            Preferences preferences(preferencesFile);
            return FavoritesStore(preferences).isPinned(projectId);
        };

        TestSettingsPortal portal(1); // the desktop prefers dark
        QVERIFY(portal.start());
        TestStatusNotifierWatcher panel;
        QVERIFY(panel.start());
        QProcess corvel;
        startCorvel(corvel, "corvel-scenarios.log");
        auto stop = qScopeGuard([&] { stopCorvel(corvel); });
        QTRY_VERIFY_WITH_TIMEOUT(!panel.registeredItems().isEmpty(), msec(timeout));
        const QString service = panel.registeredItems().constFirst();
        const auto activate = [&] {
            QDBusMessage call = QDBusMessage::createMethodCall(
                service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
            call << 640 << 5;
            QCOMPARE(panel.connection().call(call).type(), QDBusMessage::ReplyMessage);
            QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
        };
        activate();
        const QString firstRow = QStringLiteral("Team Service 1, team-service-1");
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf("All projects").contains(firstRow), msec(timeout));
        screenshot("scenario-dark");
        const QColor dark = popupBackground("scenario-dark");
        QVERIFY2(dark.lightness() < 80, qPrintable(dark.name()));

        // Typing right after opening filters: the filter has the focus.
        QCOMPARE(focusedStop(), QStringLiteral("Filter projects..."));
        run("xdotool", {"type", "--delay", "40", "service-4242"});
        QTRY_COMPARE_WITH_TIMEOUT(rowsOf("All projects"),
                                  QStringList{"Team Service 4242, team-service-4242"},
                                  msec(timeout));
        screenshot("scenario-typed");
        // Escape clears the filter, and only then closes.
        key("Escape");
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf("All projects").contains(firstRow), msec(timeout));
        QVERIFY(popupGeometry().has_value());

        // The Tab order read back is the order on screen: the column from
        // top to bottom as it lies now, then the footer below it. Every
        // control that can take the focus is a stop, but a list's rows (the
        // arrows move through them) and, as in every group of radio buttons,
        // the segments not chosen.
        QList<Accessible> stops;
        for (const Accessible &object : tree()) {
            if (object.has("focusable") && object.has("showing") && object.has("enabled") &&
                object.role != u"list item" && object.role != u"scroll bar" &&
                object.role != u"scroll pane" &&
                !(object.role == u"radio button" && !object.has("checked")))
                stops.append(object);
        }
        // The footer sits higher in the tree than the scrolling column.
        const int footer = std::min_element(stops.begin(), stops.end(), [](auto &a, auto &b) {
                               return a.depth < b.depth;
                           })->depth;
        std::stable_sort(stops.begin(), stops.end(), [&](const Accessible &a, const Accessible &b) {
            return std::tuple(a.depth == footer, a.rect.top(), a.rect.left()) <
                   std::tuple(b.depth == footer, b.rect.top(), b.rect.left());
        });
        QStringList onScreen;
        for (const Accessible &stop : stops)
            onScreen.append(stop.name);
        QVERIFY2(!onScreen.contains(QString()), qPrintable(onScreen.join(" | ")));
        QStringList tabbed{focusedStop()};
        int toAccounts = -1;
        for (int press = 1; press <= onScreen.size() + 2; ++press) {
            key("Tab");
            // The focus moves once corvel has taken the key (a walk of the
            // tree during the move may find it nowhere).
            QString reached;
            QStringList claiming;
            QTRY_VERIFY_WITH_TIMEOUT(!(reached = focusedStop(&claiming)).isEmpty() &&
                                         reached != tabbed.constLast(),
                                     msec(timeout));
            // One object says it has the focus: the stop, or its list's row.
            QVERIFY2(claiming.size() == 1, qPrintable(claiming.join(" | ")));
            if (toAccounts < 0 && reached == u"ann@example.com, active")
                toAccounts = press;
            if (reached == tabbed.constFirst())
                break;
            tabbed.append(reached);
        }
        const qsizetype filter = onScreen.indexOf(tabbed.constFirst());
        QVERIFY(filter >= 0);
        const QStringList expected = onScreen.mid(filter) + onScreen.first(filter);
        QVERIFY2(tabbed == expected,
                 qPrintable(QStringLiteral("tabbed: %1\non screen: %2")
                                .arg(tabbed.join(" | "), expected.join(" | "))));
        qInfo("Tab order: %s", qPrintable(tabbed.join(" | ")));
        // From the filter past three groups of projects to the first account.
        QVERIFY2(toAccounts > 0 && toAccounts <= 4, qPrintable(QString::number(toAccounts)));
        QTRY_COMPARE_WITH_TIMEOUT(focusedStop(), QStringLiteral("Filter projects..."),
                                  msec(timeout));

        // Pin and unpin with the mouse: the popup stays open, the pin is kept.
        const auto chooseFromMenu = [&](const QString &row, const QString &item) {
            const std::optional<Accessible> target = find(row, "list item");
            QVERIFY(target);
            click(target->rect.center(), 3);
            QTRY_VERIFY_WITH_TIMEOUT(find(item, "menu item").has_value(), msec(timeout));
            screenshot("scenario-menu-" + item.toLower());
            click(find(item, "menu item")->rect.center());
        };
        chooseFromMenu(firstRow, "Pin");
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf("Pinned projects").contains(firstRow), msec(timeout));
        QVERIFY(popupGeometry().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(pinned("team-service-1"), msec(timeout));
        chooseFromMenu(firstRow, "Unpin");
        QTRY_VERIFY_WITH_TIMEOUT(!rowsOf("Pinned projects").contains(firstRow), msec(timeout));
        QVERIFY(popupGeometry().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(!pinned("team-service-1"), msec(timeout));

        // A failing Clear at the bottom of the column shows its error in view.
        // Ten thousand rows make the column long: Tab is the way down past
        // them, and brings each stop into view.
        const QRect popup = *popupGeometry();
        const QRect column(popup.topLeft(), QSize(popup.width(), popup.height() - 44));
        for (int press = 0; press < 30; ++press) {
            if (focusedStop() == u"Clear the CLI impersonation")
                break;
            const QString before = focusedStop();
            key("Tab");
            QTRY_VERIFY_WITH_TIMEOUT(focusedStop() != before, msec(timeout));
        }
        // Brought into view just above the footer: in reach of a click.
        const auto clearInView = [&] {
            const std::optional<Accessible> clear = find("Clear the CLI impersonation");
            return clear && column.contains(clear->rect.center());
        };
        QTRY_VERIFY_WITH_TIMEOUT(clearInView(), msec(timeout));
        const std::optional<Accessible> clear = find("Clear the CLI impersonation");
        click(clear->rect.center());
        const QString headline =
            QStringLiteral("(gcloud.config.unset) Permission denied on the configuration.");
        QTRY_VERIFY_WITH_TIMEOUT(find(headline).has_value(), msec(timeout));
        QTRY_VERIFY_WITH_TIMEOUT(column.contains(find(headline)->rect), msec(timeout));
        screenshot("scenario-error-in-view");
        click(find("Show the error details")->rect.center());
        QTRY_VERIFY_WITH_TIMEOUT(find("Error details").has_value() &&
                                     find("Error details")->has("showing"),
                                 msec(timeout));
        screenshot("scenario-error-details");

        // The desktop turns light: the popup follows once it has closed.
        portal.setColorScheme(2);
        key("Escape");
        // Escape is no click on the icon: the popup opens again at once.
        QTRY_VERIFY_WITH_TIMEOUT(!popupGeometry().has_value(), msec(timeout));
        activate();
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf("All projects").contains(firstRow), msec(timeout));
        screenshot("scenario-light");
        const QColor light = popupBackground("scenario-light");
        QVERIFY2(light.lightness() > 200, qPrintable(light.name()));
        stop.dismiss();
        stopCorvel(corvel);

        // In German, as the desktop session's language says.
        m_environment.insert("LANGUAGE", "de");
        m_environment.insert("LANG", "de_DE.UTF-8");
        QProcess german;
        startCorvel(german, "corvel-german.log");
        auto stopGerman = qScopeGuard([&] { stopCorvel(german); });
        QTRY_VERIFY_WITH_TIMEOUT(panel.registeredItems().size() >= 2, msec(timeout));
        const QString germanService = panel.registeredItems().constLast();
        QDBusMessage call = QDBusMessage::createMethodCall(
            germanService, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
        call << 640 << 5;
        QCOMPARE(panel.connection().call(call).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
        QTRY_VERIFY_WITH_TIMEOUT(rowsOf("Alle Projekte").contains(firstRow), msec(timeout));
        for (const char *text : {"Projekte filtern...", "Aktualisieren", "Verwaltung", "Beenden",
                                 "Identitätstoken kopieren"})
            QVERIFY2(find(QString::fromUtf8(text)).has_value(), text);
        screenshot("scenario-german");
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(screenshotVariable))
        return saveScreenshot(argc, argv);
    PrivateSessionBus::ensure(argc, argv);
    QCoreApplication app(argc, argv);
    StatusNotifierItemAdaptor::registerTypes();
    tst_EndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_EndToEnd.moc"
