#include "Desktop/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QMimeData *markedText(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(SecretClipboard::hintFormat, SecretClipboard::hintValue);
    data->setData(SecretClipboard::copyqHiddenFormat, SecretClipboard::copyqHiddenValue);
    return data;
}

} // namespace

SecretClipboard::SecretClipboard(QObject *parent) : SecretClipboarding(parent)
{
    m_clearTimer.setSingleShot(true);
    connect(&m_clearTimer, &QTimer::timeout, this, &SecretClipboard::clearIfStillThere);
}

SecretClipboard::~SecretClipboard()
{
    if (QGuiApplication::instance())
        takeOffIfStillThere();
}

void SecretClipboard::copySecret(const QString &secret, std::chrono::milliseconds clearAfter)
{
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(markedText(secret));
    if (clearAfter <= std::chrono::milliseconds::zero()) {
        m_clearTimer.stop();
        m_pending.reset();
        return;
    }
    m_pending = secret;
    m_clearTimer.start(clearAfter);
}

void SecretClipboard::clearIfStillThere()
{
    takeOffIfStillThere();
    emit clearingDone();
}

void SecretClipboard::takeOffIfStillThere()
{
    m_clearTimer.stop();
    if (!m_pending)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied by putting empty text there rather than by giving the clipboard
    // up: some X11 managers (xfce4-clipman) put their last entry back on a
    // clipboard that has no owner, and that entry may be the secret.
    if (clipboard->text() == *m_pending)
        clipboard->setMimeData(markedText(QString()));
    m_pending.reset();
}
