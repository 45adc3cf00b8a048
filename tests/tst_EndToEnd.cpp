// The real corvel binary on a virtual X server with the real gcloud in a
// temporary configuration directory: once docked in an XEmbed tray (trayer)
// and clicked with xdotool, once registered with a StatusNotifierWatcher of
// ours and activated over D-Bus. What the popup shows is read through the
// accessibility tree, as a screen reader reads it. Screenshots are saved under
// the build directory's e2e-artifacts folder.
#include "Corvel/StatusNotifierItemAdaptor.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGCloudDir.h"
#include "support/TestStatusNotifierWatcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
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

QString missingTool()
{
    for (const char *tool : {"Xvfb", "trayer", "xdotool", "dbus-daemon"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return QString::fromLatin1(tool);
    }
    if (!QFileInfo::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"))
        return QStringLiteral("at-spi2-core");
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
        for (const char *tab : {"configurations", "service-accounts", "adc", "settings", "about"}) {
            QTest::qWait(300); // let the tab draw
            screenshot(prefix + "-manager-" + tab);
            run("xdotool", {"key", "--window", window, "ctrl+Tab"});
        }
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

    bool popupShows(const QString &text) { return accessibleNames().contains(text); }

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
        trayer.setProcessEnvironment(m_environment);
        trayer.setStandardOutputFile(artifactsDir + "/trayer.log");
        trayer.setStandardErrorFile(artifactsDir + "/trayer.log");
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request",
                                "--height", "24", "--transparent", "true", "--alpha", "0", "--tint",
                                "0x303030", "--SetDockType", "true"});
        QVERIFY(trayer.waitForStarted());
        auto stopTrayer = qScopeGuard([&trayer] {
            trayer.terminate();
            trayer.waitForFinished();
        });
        // The tray is there before us, as in a running session.
        QTRY_VERIFY_WITH_TIMEOUT(
            !run("xdotool", {"search", "--onlyvisible", "--class", "trayer"}).isEmpty(),
            msec(timeout));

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
        // Below the icon in the top panel, inside the screen.
        QVERIFY(popupGeometry()->top() > icon.bottom());
        QVERIFY(QRect(0, 0, 1280, 800).contains(*popupGeometry()));
        QTRY_VERIFY_WITH_TIMEOUT(popupShows("first-project"), msec(timeout));
        screenshot("xembed-popup");

        setProject("second-project");
        const qint64 popupLatency =
            millisecondsUntil({[&] { return popupShows("second-project"); }}).at(0);
        qInfo("XEmbed: the popup showed the new project %lld ms after gcloud exited", popupLatency);
        checkFollowed("the popup", popupLatency);
        screenshot("xembed-popup-after-switch");

        run("xdotool", click);
        QTRY_VERIFY_WITH_TIMEOUT(!popupGeometry().has_value(), msec(timeout));
        QVERIFY(!popupShows("second-project"));

        secondStartOpensTheFirstOnesPopup();
        QVERIFY(popupShows("second-project"));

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

        // The icon is published by name, with the theme we ship beside the binary.
        QCOMPARE(property("IconName").toString(), QStringLiteral("corvel"));
        const QString themePath = property("IconThemePath").toString();
        QVERIFY2(QFileInfo::exists(themePath + "/hicolor/scalable/apps/corvel.svg"),
                 qPrintable(themePath));
        QVERIFY(QFileInfo::exists(themePath + "/hicolor/scalable/apps/corvel-impersonating.svg"));
        QTRY_COMPARE_WITH_TIMEOUT(property("XAyatanaLabel").toString(),
                                  QStringLiteral("first-project"), msec(timeout));
        QVERIFY(!popupGeometry());

        // A panel at the top that clicked at (640, 5).
        activate(640, 5);
        QTRY_VERIFY_WITH_TIMEOUT(popupGeometry().has_value(), msec(timeout));
        QCOMPARE(popupGeometry()->topLeft(), QPoint(640 - 199, 5 + 1 + 4));
        QTRY_VERIFY_WITH_TIMEOUT(popupShows("first-project"), msec(timeout));
        screenshot("dbus-popup");

        setProject("second-project");
        const QList<qint64> latencies = millisecondsUntil({
            [&] { return popupShows("second-project"); },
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
        QVERIFY(popupShows("second-project"));
        screenshot("dbus-popup-second-start");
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
