#include "Desktop/SwayPlacement.h"

#include "Desktop/PopupPlacement.h"
#include "Models/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {

// sway answers at once; a socket that does not is not waited on for long.
constexpr int ipcTimeoutMs = 250;
constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return {rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
            rect.value(u"height").toInt()};
}

// The rectangle of the node with the app_id, searched through tiled and
// floating children.
std::optional<QRect> findWindow(const QJsonObject &node, const QString &appId)
{
    if (node.value(u"app_id").toString() == appId)
        return rectOf(node.value(u"rect"));
    for (const char16_t *children : {u"nodes", u"floating_nodes"}) {
        for (const QJsonValue &child : node.value(children).toArray()) {
            if (const std::optional<QRect> found = findWindow(child.toObject(), appId))
                return found;
        }
    }
    return std::nullopt;
}

// The app_id in sway's criteria syntax, a regular expression in quotes. A
// desktop id is letters, digits, dots, dashes and underscores: its dots match
// themselves too, and nothing in it ends the quotes.
QByteArray criteria(const QString &appId)
{
    return "[app_id=\"^" + appId.toUtf8() + "$\"]";
}

} // namespace

SwayPlacement::SwayPlacement(QString appId, QObject *parent)
    : SwayPlacement(qEnvironmentVariable("SWAYSOCK"), std::move(appId), parent)
{
}

SwayPlacement::SwayPlacement(QString socketPath, QString appId, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_appId(std::move(appId)),
      m_retry([this] { return attempt(); })
{
    connect(&m_retry, &MappingRetry::gaveUp, this, [this] {
        qCWarning(lcTray) << "sway did not map the popup; it stays where sway put it";
        emit failed();
    });
}

bool SwayPlacement::available()
{
    return !qEnvironmentVariableIsEmpty("SWAYSOCK");
}

void SwayPlacement::place(QSize size)
{
    m_size = size;
    m_retry.start();
}

void SwayPlacement::cancel()
{
    m_retry.stop();
}

std::optional<QByteArray> SwayPlacement::request(Message type, const QByteArray &payload) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(ipcTimeoutMs))
        return std::nullopt;
    QByteArray message(magic, magicSize);
    quint32 header[2] = {static_cast<quint32>(payload.size()), static_cast<quint32>(type)};
    message.append(reinterpret_cast<const char *>(header), sizeof header);
    message.append(payload);
    socket.write(message);
    if (!socket.waitForBytesWritten(ipcTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    const qsizetype headerSize = magicSize + qsizetype(sizeof header);
    while (answer.size() < headerSize ||
           answer.size() < headerSize + qFromUnaligned<quint32>(answer.constData() + magicSize)) {
        if (!socket.waitForReadyRead(ipcTimeoutMs))
            return std::nullopt;
        answer.append(socket.readAll());
    }
    const quint32 length = qFromUnaligned<quint32>(answer.constData() + magicSize);
    return answer.mid(headerSize, length);
}

bool SwayPlacement::attempt()
{
    const QByteArray window = criteria(m_appId);
    // Fails while sway has not mapped the window yet ("No matching node").
    const std::optional<QByteArray> moved =
        request(Message::runCommand, window + " move position cursor");
    if (!moved)
        return false;
    const QJsonArray results = QJsonDocument::fromJson(*moved).array();
    if (results.isEmpty() || !results.first().toObject().value(u"success").toBool())
        return false;

    const std::optional<QByteArray> tree = request(Message::getTree);
    const std::optional<QByteArray> outputs = request(Message::getOutputs);
    const std::optional<QByteArray> workspaces = request(Message::getWorkspaces);
    if (!tree || !outputs || !workspaces)
        return false;
    const std::optional<QRect> landed =
        findWindow(QJsonDocument::fromJson(*tree).object(), m_appId);
    if (!landed)
        return false;
    const std::optional<QRect> target = placeFor(*landed, QJsonDocument::fromJson(*outputs).array(),
                                                 QJsonDocument::fromJson(*workspaces).array());
    // Without a bar, by the pointer is where it is.
    if (!target) {
        emit placed(*landed);
        return true;
    }
    request(Message::runCommand, window + " move absolute position " +
                                     QByteArray::number(target->x()) + ' ' +
                                     QByteArray::number(target->y()));
    emit placed(*target);
    return true;
}

std::optional<QRect> SwayPlacement::placeFor(QRect landed, const QJsonValue &outputs,
                                             const QJsonValue &workspaces)
{
    QList<ScreenArea> screens;
    const ScreenArea *current = nullptr;
    for (const QJsonValue &value : outputs.toArray()) {
        const QJsonObject output = value.toObject();
        if (!output.value(u"active").toBool(true))
            continue;
        ScreenArea screen{rectOf(output.value(u"rect")), {}};
        // The workspace shown on the output spans what its bars leave free.
        for (const QJsonValue &workspace : workspaces.toArray()) {
            const QJsonObject shown = workspace.toObject();
            if (shown.value(u"visible").toBool() &&
                shown.value(u"output").toString() == output.value(u"name").toString())
                screen.availableGeometry = rectOf(shown.value(u"rect"));
        }
        if (!screen.availableGeometry.isValid())
            screen.availableGeometry = screen.geometry;
        screens.append(screen);
    }
    for (const ScreenArea &screen : std::as_const(screens)) {
        if (screen.geometry.contains(landed.center()))
            current = &screen;
    }
    if (!current)
        return std::nullopt;

    // The bar is on the side the workspace leaves most room on; the window
    // moved to the pointer tells where along it the pointer was (kept inside
    // the output as the popup is anyway).
    const QRect &output = current->geometry;
    const QRect &free = current->availableGeometry;
    const int insets[] = {free.top() - output.top(), output.bottom() - free.bottom(),
                          free.left() - output.left(), output.right() - free.right()};
    const int deepest = int(std::max_element(std::begin(insets), std::end(insets)) - insets);
    if (insets[deepest] <= 0)
        return std::nullopt;
    const QPoint along = landed.center();
    const QPoint inBar[] = {{along.x(), free.top() - 1},
                            {along.x(), free.bottom() + 1},
                            {free.left() - 1, along.y()},
                            {free.right() + 1, along.y()}};
    const QPoint point = inBar[deepest];
    return PopupPlacement::place(landed.size(), PopupAnchor{std::nullopt, point}, point, screens);
}
