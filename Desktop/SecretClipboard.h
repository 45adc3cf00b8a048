#pragma once

#include "Desktop/SecretClipboarding.h"

#include <QByteArray>
#include <QTimer>

#include <optional>

// The system clipboard for secrets. The copy carries the marks clipboard
// managers look for: the hint password managers set (x-kde-passwordManagerHint:
// secret), which Klipper, KDE Connect, the history keepers fed by
// wl-clipboard (cliphist, clipman) and the GNOME Shell clipboard extensions
// that look for it honour; and CopyQ's own (application/x-copyq-hidden: 1):
// CopyQ 6 takes such a copy as hidden and keeps it out of its history, while it
// ignores the first mark. xfce4-clipman 1.6 and GPaste 43 (Debian 12) honour
// neither and keep the copy: for them there is only the clearing.
class SecretClipboard : public SecretClipboarding {
    Q_OBJECT
public:
    inline static const QString hintFormat = QStringLiteral("x-kde-passwordManagerHint");
    inline static const QByteArray hintValue = QByteArrayLiteral("secret");
    inline static const QString copyqHiddenFormat = QStringLiteral("application/x-copyq-hidden");
    inline static const QByteArray copyqHiddenValue = QByteArrayLiteral("1");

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
