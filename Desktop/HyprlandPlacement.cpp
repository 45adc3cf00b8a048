/*
 * Moves the popup beside the bar by talking to Hyprland over its local socket. place() stores the
 * size and starts the retry, which calls attempt(): that finds the window, asks for the cursor and
 * the monitors, lets placeFor() compute a rectangle and sends the moves as one batch. Each request
 * opens its own connection and blocks until it is answered or a wait times out. An attempt that
 * gets as far as a decision emits placed() or failed(); if the retry gives up first, failed() is
 * emitted.
 */
#include "Desktop/HyprlandPlacement.h"

#include "Desktop/PopupPlacement.h"
#include "Models/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>

#include <cmath>

namespace {

// Hyprland serves the socket synchronously and answers at once; one that
// does not is not waited on for long.
constexpr int ipcTimeoutMs = 250;

// The window of our class that Hyprland has mapped, by its address
// ("0x55d0c3a1b2c0"), which names it in a dispatcher's arguments.
std::optional<QByteArray> findWindow(const QJsonArray &clients, const QString &appId)
{
    // The address is spliced unquoted into a batch where commas and semicolons separate the parts,
    // so an entry with anything but hex digits after 0x is passed over.
    static const QRegularExpression address(QStringLiteral("^0x[0-9a-fA-F]+$"));
    for (const QJsonValue &value : clients) {
        const QJsonObject client = value.toObject();
        const QString found = client.value(u"address").toString();
        // A client without a "mapped" field counts as mapped. The first match wins.
        if (client.value(u"class").toString() == appId && client.value(u"mapped").toBool(true) &&
            address.match(found).hasMatch())
            return found.toLatin1();
    }
    return std::nullopt;
}

} // namespace

// Without a session socket the path is empty, no request gets an answer, and each attempt returns
// false.
HyprlandPlacement::HyprlandPlacement(QString appId, QObject *parent)
    : HyprlandPlacement(socketPath().value_or(QString()), std::move(appId), parent)
{
}

HyprlandPlacement::HyprlandPlacement(QString socketPath, QString appId, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_appId(std::move(appId)),
      m_retry([this] { return attempt(); })
{
    connect(&m_retry, &MappingRetry::gaveUp, this, [this] {
        qCWarning(lcTray) << "Hyprland did not map the popup; it stays where Hyprland put it";
        emit failed();
    });
}

std::optional<QString> HyprlandPlacement::socketPath()
{
    const QString signature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
    // A name of one folder, nothing that leads elsewhere.
    if (signature.isEmpty() || signature.contains(u'/') || signature == u".." || signature == u".")
        return std::nullopt;
    QStringList places;
    // The runtime directory is tried first, so its socket wins when both exist. With
    // /run/user/1000 and the signature abc, that is /run/user/1000/hypr/abc/.socket.sock.
    if (const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR"); !runtime.isEmpty())
        places.append(runtime + QStringLiteral("/hypr/"));
    places.append(QStringLiteral("/tmp/hypr/"));
    for (const QString &place : std::as_const(places)) {
        const QString socket = place + signature + QStringLiteral("/.socket.sock");
        if (QFileInfo(socket).exists())
            return socket;
    }
    return std::nullopt;
}

void HyprlandPlacement::place(QSize size)
{
    // Kept in a member because the retry calls attempt() without arguments.
    m_size = size;
    m_retry.start();
}

void HyprlandPlacement::cancel()
{
    m_retry.stop();
}

// One request a connection: Hyprland answers and closes it.
std::optional<QByteArray> HyprlandPlacement::request(const QByteArray &command) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(ipcTimeoutMs))
        return std::nullopt;
    socket.write(command);
    if (!socket.waitForBytesWritten(ipcTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    // The answer may come in several pieces, and its end is marked only by the closed connection.
    // The timeout bounds each wait for more data, not the whole answer.
    while (socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForReadyRead(ipcTimeoutMs))
            break;
        answer.append(socket.readAll());
    }
    // Picks up what arrived together with the disconnect, which ends the loop before it can be
    // read there.
    answer.append(socket.readAll());
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

// False asks for another try later; true ends the retries, whether placed() or failed() was
// emitted.
bool HyprlandPlacement::attempt()
{
    // Not listed while Hyprland has not mapped the window yet.
    const std::optional<QByteArray> clients = request("j/clients");
    if (!clients)
        return false;
    const std::optional<QByteArray> window =
        findWindow(QJsonDocument::fromJson(*clients).array(), m_appId);
    if (!window)
        return false;
    const std::optional<QByteArray> cursor = request("j/cursorpos");
    const std::optional<QByteArray> monitors = request("j/monitors");
    if (!cursor || !monitors)
        return false;
    const QJsonObject at = QJsonDocument::fromJson(*cursor).object();
    const QPoint pointer(at.value(u"x").toInt(), at.value(u"y").toInt());
    const std::optional<QRect> target =
        placeFor(m_size, pointer, QJsonDocument::fromJson(*monitors).array());
    // Without a bar, where Hyprland put it is where it is.
    if (!target) {
        emit placed(QRect());
        return true;
    }
    const QByteArray address = ",address:" + *window;
    // Floating comes first, since a tiled window gets its size and position from the layout. For
    // 360 by 480 at (1500, 40) and the address 0x55d0, the last part reads "dispatch
    // movewindowpixel exact 1500 40,address:0x55d0".
    const QByteArray batch =
        "[[BATCH]]dispatch setfloating address:" + *window + ";dispatch resizewindowpixel exact " +
        QByteArray::number(target->width()) + ' ' + QByteArray::number(target->height()) + address +
        ";dispatch movewindowpixel exact " + QByteArray::number(target->x()) + ' ' +
        QByteArray::number(target->y()) + address;
    const std::optional<QByteArray> answer = request(batch);
    // Each dispatcher answers "ok", or why not.
    const QStringList answers =
        QString::fromUtf8(answer.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
    // One refusal makes the whole placement fail, even if the other dispatchers took effect, and
    // it is not tried again.
    for (const QString &line : answers) {
        if (line.trimmed() != u"ok") {
            qCWarning(lcTray) << "Hyprland did not move the popup:" << line.trimmed();
            emit failed();
            return true;
        }
    }
    // No answer at all leaves an empty list, which the loop above would let through as success.
    if (answers.isEmpty()) {
        emit failed();
        return true;
    }
    emit placed(*target);
    return true;
}

std::optional<QRect> HyprlandPlacement::placeFor(QSize size, QPoint cursor,
                                                 const QJsonValue &monitors)
{
    QList<ScreenArea> screens;
    const ScreenArea *current = nullptr;
    for (const QJsonValue &value : monitors.toArray()) {
        const QJsonObject monitor = value.toObject();
        if (monitor.value(u"disabled").toBool())
            continue;
        // width and height are the mode's pixels; the layout is in logical
        // ones, turned by a quarter for transforms 1, 3, 5 and 7.
        const double scale = std::max(monitor.value(u"scale").toDouble(1), 0.1);
        QSize logical(int(std::lround(monitor.value(u"width").toInt() / scale)),
                      int(std::lround(monitor.value(u"height").toInt() / scale)));
        if (monitor.value(u"transform").toInt() % 2 == 1)
            logical.transpose();
        const QRect geometry(QPoint(monitor.value(u"x").toInt(), monitor.value(u"y").toInt()),
                             logical);
        const QJsonArray reserved = monitor.value(u"reserved").toArray();
        // Read as left, top, right and bottom; a missing entry counts as 0. With 0, 40, 0, 0 a
        // monitor of 1920 by 1080 at the origin keeps 1920 by 1040 from y = 40 down.
        const QMargins bars(reserved.at(0).toInt(), reserved.at(1).toInt(), reserved.at(2).toInt(),
                            reserved.at(3).toInt());
        screens.append({geometry, geometry.marginsRemoved(bars)});
    }
    // A separate pass, because appending may move the list's elements and would leave current
    // dangling.
    for (const ScreenArea &screen : std::as_const(screens)) {
        if (screen.geometry.contains(cursor))
            current = &screen;
    }
    // A pointer outside all enabled monitors is treated like a monitor without a bar, and
    // attempt() then reports an empty rectangle.
    if (!current || current->availableGeometry == current->geometry)
        return std::nullopt;
    return PopupPlacement::place(size, PopupAnchor{std::nullopt, cursor}, cursor, screens);
}
