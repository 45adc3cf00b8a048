#pragma once

#include "Desktop/MappingRetry.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QJsonValue;

// Places the popup beside the bar on Hyprland, which lets no Wayland client
// choose its position, through Hyprland's request socket (the one hyprctl
// speaks): once Hyprland has mapped the window (its clients list it by its
// class, our app_id) it is made floating, given the popup's size and moved
// beside the bar where the pointer is. The bar is found as the monitor's
// reserved area (what the bars' exclusive zones take).
class HyprlandPlacement : public QObject {
    Q_OBJECT
public:
    // The socket of the session in $HYPRLAND_INSTANCE_SIGNATURE.
    explicit HyprlandPlacement(QString appId, QObject *parent = nullptr);
    HyprlandPlacement(QString socketPath, QString appId, QObject *parent = nullptr);

    // The session's request socket, where one is there:
    // $XDG_RUNTIME_DIR/hypr/SIGNATURE/.socket.sock, or /tmp/hypr/SIGNATURE/
    // before Hyprland 0.40.
    static std::optional<QString> socketPath();
    static bool available() { return socketPath().has_value(); }

    // Starts placing a window that has just been shown: retries while
    // Hyprland has not mapped it yet, for up to a second.
    void place(QSize size);
    void cancel();

    // Where a popup of that size opens (Hyprland's layout coordinates) for
    // the pointer at cursor, from Hyprland's answer to j/monitors; nothing
    // where the pointer's monitor has no bar.
    static std::optional<QRect> placeFor(QSize size, QPoint cursor, const QJsonValue &monitors);

signals:
    // Where it was moved; an empty rectangle when it stays where Hyprland
    // put it (no bar).
    void placed(QRect rect);
    void failed();

private:
    std::optional<QByteArray> request(const QByteArray &command) const;
    bool attempt();

    QString m_socketPath;
    QString m_appId;
    QSize m_size;
    MappingRetry m_retry;
};
