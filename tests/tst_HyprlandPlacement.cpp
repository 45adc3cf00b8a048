// Hyprland's request socket is played by a stand-in that answers as its
// documentation says Hyprland does (JSON for "j/" requests, "ok" for each
// dispatcher, the connection closed after the answer). No Hyprland ran here:
// Debian 12 has none.
#include "Desktop/HyprlandPlacement.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

const QString appId = QStringLiteral("com.tarnwick.Corvel.Popup");

// One 1280 x 800 monitor (2560 x 1600 pixels at scale 2) with a 27-pixel bar
// at the top, as waybar on Hyprland reserves it.
const QByteArray monitors = R"([{"id":0,"name":"HEADLESS-1","width":2560,"height":1600,
    "x":0,"y":0,"scale":2.0,"transform":0,"reserved":[0,27,0,0],"disabled":false}])";

// Speaks Hyprland's request socket on a path of its own, in a thread of its
// own (the placement waits for each answer); records what it was sent.
class FakeHyprland : public QObject {
public:
    FakeHyprland(const QString &path, int listingsBeforeMapped, QByteArray monitors,
                 QByteArray dispatchAnswer = "ok\n\n\nok\n\n\nok")
        : m_listingsBeforeMapped(listingsBeforeMapped), m_monitors(std::move(monitors)),
          m_dispatchAnswer(std::move(dispatchAnswer))
    {
        moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                m_server = new QLocalServer(this);
                connect(m_server, &QLocalServer::newConnection, this, [this] {
                    QLocalSocket *client = m_server->nextPendingConnection();
                    connect(client, &QLocalSocket::readyRead, this,
                            [this, client] { answer(client); });
                    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
                });
                m_server->listen(path);
            },
            Qt::BlockingQueuedConnection);
    }
    ~FakeHyprland() override
    {
        QMetaObject::invokeMethod(
            this, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void answer(QLocalSocket *client)
    {
        const QByteArray request = client->readAll();
        int listings = 0;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            listings = int(m_requests.count("j/clients"));
        }
        QByteArray reply;
        if (request == "j/clients") {
            reply = listings > m_listingsBeforeMapped
                        ? QStringLiteral(R"([{"address":"0x5f1e2d3c","mapped":true,"class":"kitty"},
                              {"address":"0x5f1e9a00","mapped":true,"class":"%1"}])")
                              .arg(appId)
                              .toUtf8()
                        : QByteArray(R"([{"address":"0x5f1e2d3c","mapped":true,"class":"kitty"}])");
        } else if (request == "j/cursorpos") {
            reply = R"({"x":1270,"y":14})";
        } else if (request == "j/monitors") {
            reply = m_monitors;
        } else if (request.startsWith("[[BATCH]]")) {
            reply = m_dispatchAnswer;
        } else {
            reply = "unknown request";
        }
        client->write(reply);
        client->flush();
        client->disconnectFromServer();
    }

    // Not listed before this many listings.
    const int m_listingsBeforeMapped;
    const QByteArray m_monitors;
    const QByteArray m_dispatchAnswer;
    QThread m_thread;
    QLocalServer *m_server = nullptr;
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
};

} // namespace

class tst_HyprlandPlacement : public QObject {
    Q_OBJECT
private slots:
    // Beside the bar the pointer is in, a gap away from it, centred on the
    // pointer along it and kept inside the monitor, in logical pixels.
    void placesBesideTheBarByThePointer_data()
    {
        QTest::addColumn<QByteArray>("monitors");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<std::optional<QRect>>("expected");
        QTest::newRow("top bar at scale 2, icon at the right end")
            << monitors << QPoint(1270, 14) << std::optional(QRect(880, 31, 400, 750));
        QTest::newRow("top bar, icon in the middle")
            << monitors << QPoint(639, 14) << std::optional(QRect(440, 31, 400, 750));
        const QByteArray bottom =
            R"([{"width":1280,"height":800,"x":0,"y":0,"scale":1,"reserved":[0,0,0,30]}])";
        QTest::newRow("bottom bar")
            << bottom << QPoint(1200, 785) << std::optional(QRect(880, 16, 400, 750));
        const QByteArray two = R"([{"width":1280,"height":800,"x":0,"y":0,"scale":1,
            "reserved":[0,0,0,0]},{"width":1920,"height":1080,"x":1280,"y":0,"scale":1,
            "reserved":[0,30,0,0]}])";
        QTest::newRow("the second monitor's bar")
            << two << QPoint(3190, 15) << std::optional(QRect(2800, 34, 400, 750));
        const QByteArray turned = R"([{"width":1600,"height":2560,"x":0,"y":0,"scale":2,
            "transform":1,"reserved":[0,27,0,0]}])";
        QTest::newRow("a monitor turned a quarter")
            << turned << QPoint(1270, 14) << std::optional(QRect(880, 31, 400, 750));
        const QByteArray noBar =
            R"([{"width":1280,"height":800,"x":0,"y":0,"scale":1,"reserved":[0,0,0,0]}])";
        QTest::newRow("no bar: where Hyprland put it")
            << noBar << QPoint(1270, 14) << std::optional<QRect>();
        QTest::newRow("no monitor") << QByteArray("[]") << QPoint(10, 10) << std::optional<QRect>();
    }

    void placesBesideTheBarByThePointer()
    {
        QFETCH(QByteArray, monitors);
        QFETCH(QPoint, cursor);
        QFETCH(std::optional<QRect>, expected);
        QCOMPARE(HyprlandPlacement::placeFor(QSize(400, 750), cursor,
                                             QJsonDocument::fromJson(monitors).array()),
                 expected);
    }

    // Hyprland maps the window a moment after Qt shows it: the clients are
    // listed again until ours is there, then it is floated, sized and moved
    // in one batch, named by its address.
    void waitsForTheWindowAndMovesItByThePointer()
    {
        QTemporaryDir directory;
        const QString socket = directory.filePath(QStringLiteral(".socket.sock"));
        FakeHyprland hyprland(socket, 3, monitors);
        HyprlandPlacement placement(socket, appId);
        QSignalSpy placed(&placement, &HyprlandPlacement::placed);
        placement.place(QSize(400, 750));
        QVERIFY(placed.wait(5000));
        QCOMPARE(placed.first().first().toRect(), QRect(880, 31, 400, 750));
        const QList<QByteArray> requests = hyprland.requests();
        QCOMPARE(requests.count("j/clients"), 4);
        QCOMPARE(requests.last(), QByteArray("[[BATCH]]dispatch setfloating address:0x5f1e9a00;"
                                             "dispatch resizewindowpixel exact 400 750,"
                                             "address:0x5f1e9a00;"
                                             "dispatch movewindowpixel exact 880 31,"
                                             "address:0x5f1e9a00"));
    }

    void givesUpWhenHyprlandNeverMapsTheWindow()
    {
        QTemporaryDir directory;
        const QString socket = directory.filePath(QStringLiteral(".socket.sock"));
        FakeHyprland hyprland(socket, 1000, monitors);
        HyprlandPlacement placement(socket, appId);
        QSignalSpy failed(&placement, &HyprlandPlacement::failed);
        QSignalSpy placed(&placement, &HyprlandPlacement::placed);
        QElapsedTimer waited;
        waited.start();
        placement.place(QSize(400, 750));
        QVERIFY(failed.wait(5000));
        QVERIFY(placed.isEmpty());
        // It gave the compositor its second to map the window, not 40 tries at once
        // (a coarse timer may fire a little early).
        QVERIFY2(waited.elapsed() >= 900, qPrintable(QString::number(waited.elapsed())));
        for (const QByteArray &request : hyprland.requests())
            QCOMPARE(request, QByteArray("j/clients"));
    }

    // A dispatcher's refusal is a failure, not a placement.
    void aRefusedMoveIsAFailure()
    {
        QTemporaryDir directory;
        const QString socket = directory.filePath(QStringLiteral(".socket.sock"));
        FakeHyprland hyprland(socket, 0, monitors, "ok\n\n\nok\n\n\nWindow is not floating");
        HyprlandPlacement placement(socket, appId);
        QSignalSpy failed(&placement, &HyprlandPlacement::failed);
        QSignalSpy placed(&placement, &HyprlandPlacement::placed);
        placement.place(QSize(400, 750));
        QVERIFY(failed.wait(5000));
        QVERIFY(placed.isEmpty());
    }

    // The session's socket from its signature, and no path out of the
    // folder from a signature that names another.
    void findsTheSessionsSocket()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QVERIFY(QDir(runtime.path()).mkpath(QStringLiteral("hypr/abc_123")));
        QFile socket(runtime.filePath(QStringLiteral("hypr/abc_123/.socket.sock")));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
        qputenv("HYPRLAND_INSTANCE_SIGNATURE", "abc_123");
        QCOMPARE(HyprlandPlacement::socketPath(), std::optional(socket.fileName()));
        QVERIFY(HyprlandPlacement::available());
        for (const char *signature : {"", "..", "../hypr/abc_123", "other"}) {
            qputenv("HYPRLAND_INSTANCE_SIGNATURE", signature);
            QVERIFY2(!HyprlandPlacement::socketPath(), signature);
        }
        qunsetenv("HYPRLAND_INSTANCE_SIGNATURE");
        QVERIFY(!HyprlandPlacement::available());
    }
};

QTEST_GUILESS_MAIN(tst_HyprlandPlacement)
#include "tst_HyprlandPlacement.moc"
