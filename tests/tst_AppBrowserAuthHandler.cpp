/*
 * Calls handleAuthURL from a worker thread and checks that the clipboard changes only once the
 * main event loop runs, with the exact link as plain text and the copied callback following it.
 */
#include "Corvel/AppBrowserAuthHandler.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QThread>

#include <memory>

class tst_AppBrowserAuthHandler : public QObject {
    Q_OBJECT
private slots:
    void urlFromAnyThreadLandsOnTheClipboardOnTheMainThread();
};

void tst_AppBrowserAuthHandler::urlFromAnyThreadLandsOnTheClipboardOnTheMainThread()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    QList<QThread *> writers;
    connect(clipboard, &QClipboard::dataChanged, this,
            [&writers] { writers << QThread::currentThread(); });

    // Percent-encodings and '+' must come through exactly as gcloud printed them.
    const QString printed =
        "https://accounts.google.com/o/oauth2/auth?response_type=code"
        "&redirect_uri=https%3A%2F%2Fsdk.cloud.google.com%2Fauthcode.html"
        "&scope=openid+https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcloud-platform";
    AppBrowserAuthHandler handler;
    // The popup is told once the link is there, on the main thread.
    QStringList seenWhenTold;
    // A failed QCOMPARE returns from this lambda only; the append is then skipped, so the last
    // comparison fails too.
    handler.setOnCopied([&] {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        seenWhenTold << clipboard->text();
    });
    std::unique_ptr<QThread> caller(
        QThread::create([&] { handler.handleAuthURL(QUrl(printed, QUrl::StrictMode)); }));
    caller->start();
    // Blocks the main thread without running its event loop, so work queued by the worker stays
    // pending until QTRY_COMPARE processes events.
    QVERIFY(caller->wait(10000));

    // Queued for the main thread: nothing has changed yet.
    QCOMPARE(clipboard->text(), QString("before"));
    writers.clear();
    QTRY_COMPARE(clipboard->text(), printed);
    // An empty list would let the loop below pass without comparing anything.
    QVERIFY(!writers.isEmpty());
    for (QThread *writer : writers)
        QCOMPARE(writer, QThread::currentThread());
    QCOMPARE(clipboard->mimeData()->formats(), QStringList{"text/plain"});
    // One matching entry means one call, made when the clipboard already held the link.
    QTRY_COMPARE(seenWhenTold, QStringList{printed});
}

QTEST_MAIN(tst_AppBrowserAuthHandler)
#include "tst_AppBrowserAuthHandler.moc"
