#pragma once

#include "Desktop/MappingRetry.h"

#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QJsonValue;

// Places the popup by the pointer on sway, which centres a floating window and
// lets no Wayland client choose its position, through sway's IPC socket: once
// sway has mapped the window it is moved to the pointer (which sway knows and
// the client does not: the tray host's click point is relative to its own
// widget), and from where it landed along the bar, the output and the
// workspace's free area (the output less the bars) give the place beside the
// bar, where it is moved to.
class SwayPlacement : public QObject {
    Q_OBJECT
public:
    // The socket in $SWAYSOCK; the window is found by its app_id.
    explicit SwayPlacement(QString appId, QObject *parent = nullptr);
    SwayPlacement(QString socketPath, QString appId, QObject *parent = nullptr);

    // Whether a sway session's socket is known.
    static bool available();

    // Starts placing a window that has just been shown: retries while sway has
    // not mapped it yet, for up to a second.
    void place(QSize size);
    void cancel();

    // The rectangle (sway's logical pixels) the popup should take beside the
    // bar, from where sway put it when moved to the pointer (centred on it,
    // and kept inside the output) and sway's answers to get_outputs and
    // get_workspaces; nothing where the output has no bar.
    static std::optional<QRect> placeFor(QRect landed, const QJsonValue &outputs,
                                         const QJsonValue &workspaces);

signals:
    void placed(QRect rect);
    void failed();

private:
    enum class Message : quint32 { runCommand = 0, getWorkspaces = 1, getOutputs = 3, getTree = 4 };
    std::optional<QByteArray> request(Message type, const QByteArray &payload = {}) const;
    bool attempt();

    QString m_socketPath;
    QString m_appId;
    QSize m_size;
    MappingRetry m_retry;
};
