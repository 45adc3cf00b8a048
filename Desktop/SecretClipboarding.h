#pragma once

#include <QObject>
#include <QString>

#include <chrono>

// Where a view puts a secret (the identity token) for the user to paste. The
// application owns it, so a secret is still taken off the clipboard after the
// popup that copied it has closed.
class SecretClipboarding : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Replaces the clipboard's content with secret, marked so that clipboard
    // managers keep it out of their history and off other devices. After
    // clearAfter (zero or less: never) the clipboard is emptied if it still
    // holds the secret; anything copied since is left alone. A later copy
    // replaces the earlier one's clearing.
    virtual void copySecret(const QString &secret, std::chrono::milliseconds clearAfter) = 0;

signals:
    // The clearing the last copy scheduled is over: the secret was taken off
    // the clipboard, or something copied since had replaced it.
    void clearingDone();
};
