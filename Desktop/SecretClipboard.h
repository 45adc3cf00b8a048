#pragma once

#include "Desktop/SecretClipboarding.h"

#include <QByteArray>
#include <QTimer>

#include <optional>

// The system clipboard for secrets. The copy carries the hint that password
// managers set on what they copy (x-kde-passwordManagerHint: secret): Klipper,
// CopyQ, KDE Connect, the history keepers fed by wl-clipboard (cliphist,
// clipman) and GNOME Shell clipboard extensions that look for it neither keep
// it in their history nor send it to other devices. For managers that honour
// no hint there is only the clearing.
class SecretClipboard : public SecretClipboarding {
    Q_OBJECT
public:
    inline static const QString hintFormat = QStringLiteral("x-kde-passwordManagerHint");
    inline static const QByteArray hintValue = QByteArrayLiteral("secret");

    explicit SecretClipboard(QObject *parent = nullptr);
    // A secret still waiting to be cleared is cleared now: on X11 the
    // clipboard is handed to the clipboard manager when the program exits,
    // and that manager would keep it.
    ~SecretClipboard() override;

    void copySecret(const QString &secret, std::chrono::milliseconds clearAfter) override;

private:
    void clearIfStillThere();
    void takeOffIfStillThere();

    QTimer m_clearTimer;
    // What the last copy put there, while its clearing is pending. Kept in
    // memory only, to tell it from the user's later copies.
    std::optional<QString> m_pending;
};
