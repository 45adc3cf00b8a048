/*
 * Feeds generated bytes to OutputTail and compares text() with a result worked out independently
 * from the same bytes. One test varies total size and chunk size over plain ASCII, where the
 * expected text is exact; the other uses multi-byte characters, where only valid UTF-8, a size
 * limit and the marker are checked.
 */
#include "CLI/OutputTail.h"

#include <QTest>

// What a run keeps of its standard error: all of a short one, the start and
// the end of a long one however it arrives, never a split character.
class tst_OutputTail : public QObject {
    Q_OBJECT
private slots:
    void keepsHeadAndTail_data();
    void keepsHeadAndTail();
    void neverSplitsACharacter();
};

void tst_OutputTail::keepsHeadAndTail_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("chunk");
    const qsizetype bound = OutputTail::headBytes + OutputTail::tailBytes;
    QTest::newRow("short, one chunk") << qsizetype(100) << qsizetype(4096);
    // At exactly the bound nothing is dropped; the next row, one byte longer, must report 1 byte
    // left out.
    QTest::newRow("exactly the bound, byte by byte") << bound << qsizetype(1);
    QTest::newRow("one byte more") << bound + 1 << qsizetype(4096);
    QTest::newRow("10 MB in pipe-sized chunks") << qsizetype(10 << 20) << qsizetype(65536);
    QTest::newRow("10 MB in one chunk") << qsizetype(10 << 20) << qsizetype(10 << 20);
    QTest::newRow("odd chunks") << qsizetype(3 * bound + 7) << qsizetype(4999);
}

void tst_OutputTail::keepsHeadAndTail()
{
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, chunk);
    QByteArray whole(size, Qt::Uninitialized);
    // Letters repeat every 26 bytes and newlines every 64, so a cut misplaced by a byte changes
    // the text.
    for (qsizetype i = 0; i < size; ++i)
        whole[i] = i % 64 == 63 ? '\n' : char('a' + i % 26);
    OutputTail tail;
    for (qsizetype at = 0; at < size; at += chunk)
        tail.append(whole.mid(at, chunk));
    QCOMPARE(tail.totalBytes(), size);
    const qsizetype bound = OutputTail::headBytes + OutputTail::tailBytes;
    if (size <= bound) {
        QCOMPARE(tail.text(), whole);
        return;
    }
    QByteArray expected = whole.left(OutputTail::headBytes);
    // The marker starts on its own line; this added newline is not part of the left-out count.
    if (!expected.endsWith('\n'))
        expected += '\n';
    expected += "[... " + QByteArray::number(size - bound) + " bytes left out ...]\n" +
                whole.right(OutputTail::tailBytes);
    QCOMPARE(tail.text(), expected);
}

void tst_OutputTail::neverSplitsACharacter()
{
    // Characters of 1 to 4 bytes, so that each cut falls at every offset in turn.
    const QByteArray unit = QStringLiteral("a\u00e9\u20ac\U0001F600").toUtf8();
    // The unit is 1 + 2 + 3 + 4 = 10 bytes, so prefixes of 0 to 9 bytes move a fixed cut through
    // every position in it.
    for (int shift = 0; shift < unit.size(); ++shift) {
        QByteArray whole(shift, 'x');
        while (whole.size() < 4 * (OutputTail::headBytes + OutputTail::tailBytes))
            whole += unit;
        OutputTail tail;
        tail.append(whole);
        const QByteArray text = tail.text();
        QVERIFY2(text.isValidUtf8(), qPrintable(QString::number(shift)));
        // The extra 64 bytes leave room for the marker line and a newline before it.
        QVERIFY(text.size() <= OutputTail::headBytes + OutputTail::tailBytes + 64);
        QVERIFY(text.contains(" bytes left out ...]\n"));
    }
}

QTEST_GUILESS_MAIN(tst_OutputTail)
#include "tst_OutputTail.moc"
