/*
 * Queues the clipboard write on the application's thread, so the caller never waits for it.
 */
#include "Corvel/AppBrowserAuthHandler.h"

#include <QClipboard>
#include <QGuiApplication>

// The queued call holds copies of the text and the callback and does not use this object later.
void AppBrowserAuthHandler::handleAuthURL(const QUrl &url)
{
    // The text exactly as gcloud printed it: percent-encodings stay encoded.
    const QString text = url.toString(QUrl::FullyEncoded);
    if (!qApp)
        return;
    QMetaObject::invokeMethod(
        qApp,
        [text, onCopied = m_onCopied] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
            if (onCopied)
                onCopied();
        },
        Qt::QueuedConnection);
}
