// The clipboard for secrets: the mark clipboard managers honour, the clearing
// after the delay, and what it leaves alone.
#include "Desktop/SecretClipboard.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

QByteArray hintOnTheClipboard()
{
    const QMimeData *data = clipboard()->mimeData();
    return data ? data->data(SecretClipboard::hintFormat) : QByteArray();
}

} // namespace

class TestSecretClipboard : public QObject {
    Q_OBJECT

private slots:
    void init() { clipboard()->setText(QStringLiteral("what the user had")); }

    void theSecretIsMarkedAndClearedAfterTheDelay()
    {
        SecretClipboard secrets;
        QSignalSpy done(&secrets, &SecretClipboarding::clearingDone);
        QElapsedTimer timer;
        timer.start();
        secrets.copySecret(QStringLiteral("eyJ.token.sig"), 300ms);

        QCOMPARE(clipboard()->text(), QStringLiteral("eyJ.token.sig"));
        QCOMPARE(hintOnTheClipboard(), QByteArray("secret"));
        QCOMPARE(clipboard()->mimeData()->formats(),
                 (QStringList{QStringLiteral("text/plain"), SecretClipboard::hintFormat,
                              SecretClipboard::copyqHiddenFormat}));
        QCOMPARE(clipboard()->mimeData()->data(SecretClipboard::copyqHiddenFormat),
                 QByteArray("1"));

        QTRY_COMPARE(done.count(), 1);
        // Not at once (Qt's timers may fire a little early).
        QVERIFY2(timer.elapsed() >= 250, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(clipboard()->text(), QString());
        // What is left there is empty and still marked, so no manager records an empty entry.
        QCOMPARE(hintOnTheClipboard(), QByteArray("secret"));
    }

    void whatTheUserCopiedMeanwhileIsKept()
    {
        SecretClipboard secrets;
        QSignalSpy done(&secrets, &SecretClipboarding::clearingDone);
        secrets.copySecret(QStringLiteral("eyJ.token.sig"), 300ms);
        clipboard()->setText(QStringLiteral("the user's own copy"));

        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(clipboard()->text(), QStringLiteral("the user's own copy"));
        QCOMPARE(hintOnTheClipboard(), QByteArray());
    }

    // A second copy before the first is cleared gets its own full delay.
    void aLaterCopyReplacesTheEarlierClearing()
    {
        SecretClipboard secrets;
        QSignalSpy done(&secrets, &SecretClipboarding::clearingDone);
        secrets.copySecret(QStringLiteral("first"), 300ms);
        secrets.copySecret(QStringLiteral("second"), 3s);
        QTest::qWait(800);
        QCOMPARE(done.count(), 0);
        QCOMPARE(clipboard()->text(), QStringLiteral("second"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 6000);
        QCOMPARE(clipboard()->text(), QString());
    }

    void zeroKeepsTheSecret()
    {
        {
            SecretClipboard secrets;
            QSignalSpy done(&secrets, &SecretClipboarding::clearingDone);
            secrets.copySecret(QStringLiteral("kept"), 0ms);
            QCOMPARE(hintOnTheClipboard(), QByteArray("secret"));
            QTest::qWait(300);
            QCOMPARE(done.count(), 0);
        }
        // Not even at exit.
        QCOMPARE(clipboard()->text(), QStringLiteral("kept"));
    }

    // At exit X11 hands the clipboard to the clipboard manager: a secret due
    // for clearing must be gone by then, and nothing else touched.
    void aPendingSecretIsClearedWhenTheOwnerGoes()
    {
        {
            SecretClipboard secrets;
            secrets.copySecret(QStringLiteral("eyJ.token.sig"), 60s);
        }
        QCOMPARE(clipboard()->text(), QString());

        {
            SecretClipboard secrets;
            secrets.copySecret(QStringLiteral("eyJ.token.sig"), 60s);
            clipboard()->setText(QStringLiteral("the user's own copy"));
        }
        QCOMPARE(clipboard()->text(), QStringLiteral("the user's own copy"));
    }
};

QTEST_MAIN(TestSecretClipboard)
#include "tst_SecretClipboard.moc"
