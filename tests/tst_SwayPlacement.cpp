#include "Desktop/SwayPlacement.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {

const QString appId = QStringLiteral("com.tarnwick.Corvel.Popup");

// One 1280 x 800 output with a 27-pixel bar at the top (its workspace starts
// below it), as sway with waybar reports it.
const QByteArray outputs =
    R"([{"name":"HEADLESS-1","active":true,"rect":{"x":0,"y":0,"width":1280,"height":800}}])";
const QByteArray workspaces = R"([{"name":"1","output":"HEADLESS-1","visible":true,"focused":true,
    "rect":{"x":0,"y":27,"width":1280,"height":773}}])";

// Speaks sway's IPC on a socket of its own, in a thread of its own (the
// placement waits for each answer): answers each message from a script and
// records the commands it was sent.
class FakeSway : public QObject {
public:
    FakeSway(const QString &path, int commandsBeforeMapped, QRect atPointer)
        : m_commandsBeforeMapped(commandsBeforeMapped), m_atPointer(atPointer)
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
                });
                m_server->listen(path);
            },
            Qt::BlockingQueuedConnection);
    }
    ~FakeSway() override
    {
        QMetaObject::invokeMethod(
            this, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    QList<QByteArray> commands() const
    {
        QMutexLocker lock(&m_mutex);
        return m_commands;
    }

private:
    void answer(QLocalSocket *client)
    {
        QByteArray &buffer = m_buffers[client];
        buffer.append(client->readAll());
        while (buffer.size() >= 14) {
            const quint32 length = qFromUnaligned<quint32>(buffer.constData() + 6);
            const quint32 type = qFromUnaligned<quint32>(buffer.constData() + 10);
            if (buffer.size() < 14 + qsizetype(length))
                return;
            const QByteArray payload = buffer.mid(14, length);
            buffer.remove(0, 14 + length);
            QByteArray reply;
            switch (type) {
            case 0: {
                QMutexLocker lock(&m_mutex);
                m_commands.append(payload);
                const bool mapped = m_commands.size() > m_commandsBeforeMapped;
                reply = mapped ? R"([{"success":true}])"
                               : R"([{"success":false,"error":"No matching node"}])";
                break;
            }
            case 1:
                reply = workspaces;
                break;
            case 3:
                reply = outputs;
                break;
            case 4:
                reply = QStringLiteral(R"({"nodes":[{"nodes":[{"floating_nodes":[{"app_id":"%1",
                    "rect":{"x":%2,"y":%3,"width":%4,"height":%5}}]}]}]})")
                            .arg(appId)
                            .arg(m_atPointer.x())
                            .arg(m_atPointer.y())
                            .arg(m_atPointer.width())
                            .arg(m_atPointer.height())
                            .toUtf8();
                break;
            }
            QByteArray message("i3-ipc");
            const quint32 header[2] = {quint32(reply.size()), type};
            message.append(reinterpret_cast<const char *>(header), sizeof header);
            client->write(message + reply);
        }
    }

    // Where sway maps the window: not before this many move commands.
    const int m_commandsBeforeMapped;
    // The window's rectangle once moved to the pointer.
    const QRect m_atPointer;
    QThread m_thread;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    mutable QMutex m_mutex;
    QList<QByteArray> m_commands;
};

} // namespace

class tst_SwayPlacement : public QObject {
    Q_OBJECT
private slots:
    // Moved to the pointer on the icon, the window landed centred on it and
    // kept inside the output: the popup opens beside the bar, a gap away
    // from it, where the pointer was along it.
    void placesBesideTheBarByThePointer_data()
    {
        QTest::addColumn<QByteArray>("workspace");
        QTest::addColumn<QRect>("landed");
        QTest::addColumn<std::optional<QRect>>("expected");
        QTest::newRow("top bar, icon at the right end")
            << workspaces << QRect(880, 0, 400, 750) << std::optional(QRect(880, 31, 400, 750));
        QTest::newRow("top bar, icon in the middle")
            << workspaces << QRect(440, 0, 400, 750) << std::optional(QRect(440, 31, 400, 750));
        const QByteArray bottomBar =
            R"([{"output":"HEADLESS-1","visible":true,"rect":{"x":0,"y":0,"width":1280,"height":770}}])";
        QTest::newRow("bottom bar")
            << bottomBar << QRect(880, 50, 400, 750) << std::optional(QRect(880, 16, 400, 750));
        const QByteArray noBar =
            R"([{"output":"HEADLESS-1","visible":true,"rect":{"x":0,"y":0,"width":1280,"height":800}}])";
        QTest::newRow("no bar: where sway put it")
            << noBar << QRect(880, 50, 400, 750) << std::optional<QRect>();
    }

    void placesBesideTheBarByThePointer()
    {
        QFETCH(QByteArray, workspace);
        QFETCH(QRect, landed);
        QFETCH(std::optional<QRect>, expected);
        QCOMPARE(SwayPlacement::placeFor(landed, QJsonDocument::fromJson(outputs).array(),
                                         QJsonDocument::fromJson(workspace).array()),
                 expected);
    }

    void noOutputIsNoPlace()
    {
        QVERIFY(!SwayPlacement::placeFor(QRect(0, 0, 400, 750), QJsonArray(), QJsonArray()));
    }

    // sway maps the window a moment after Qt shows it: the move to the
    // pointer is tried again until sway finds the window, and from where it
    // landed the popup is moved beside the bar.
    void waitsForTheWindowAndMovesItByThePointer()
    {
        QTemporaryDir directory;
        // Mapped at the fourth try; moved to a pointer at (1270, 14), inside
        // the output.
        FakeSway sway(directory.filePath(QStringLiteral("sway.sock")), 3, QRect(880, 0, 400, 750));
        SwayPlacement placement(directory.filePath(QStringLiteral("sway.sock")), appId);
        QSignalSpy placed(&placement, &SwayPlacement::placed);
        placement.place(QSize(400, 750));
        QVERIFY(placed.wait(5000));
        QCOMPARE(placed.first().first().toRect(), QRect(880, 31, 400, 750));
        const QByteArray window = "[app_id=\"^" + appId.toUtf8() + "$\"]";
        const QList<QByteArray> commands = sway.commands();
        QCOMPARE(commands.size(), 5);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(commands.at(i), window + " move position cursor");
        QCOMPARE(commands.last(), window + " move absolute position 880 31");
    }

    void givesUpWhenSwayNeverMapsTheWindow()
    {
        QTemporaryDir directory;
        FakeSway sway(directory.filePath(QStringLiteral("sway.sock")), 1000, QRect());
        SwayPlacement placement(directory.filePath(QStringLiteral("sway.sock")), appId);
        QSignalSpy failed(&placement, &SwayPlacement::failed);
        QSignalSpy placed(&placement, &SwayPlacement::placed);
        QElapsedTimer waited;
        waited.start();
        placement.place(QSize(400, 750));
        QVERIFY(failed.wait(5000));
        QVERIFY(placed.isEmpty());
        // It gave the compositor its second to map the window, not 40 tries at once
        // (a coarse timer may fire a little early).
        QVERIFY2(waited.elapsed() >= 900, qPrintable(QString::number(waited.elapsed())));
        for (const QByteArray &command : sway.commands())
            QVERIFY(command.endsWith("move position cursor"));
    }
};

QTEST_GUILESS_MAIN(tst_SwayPlacement)
#include "tst_SwayPlacement.moc"
