// Room past the end of what LocalFile::read answers: simdjson parses in place
// and reads a few bytes beyond its input, which must still be ours.
#include "Models/LocalFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_LocalFile : public QObject {
    Q_OBJECT

private slots:
    void spareCapacityPastTheEnd_data();
    void spareCapacityPastTheEnd();
};

void tst_LocalFile::spareCapacityPastTheEnd_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qsizetype>("spare");

    static QTemporaryDir dir;
    const QString sized = dir.filePath(QStringLiteral("sized.json"));
    QFile file(sized);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10000, 'x'));
    file.close();

    QTest::newRow("a file with a size") << sized << qsizetype(64);
    // /proc reports no size: the buffer grows while reading.
    QTest::newRow("a file without a size, grown")
        << QStringLiteral("/proc/self/maps") << qsizetype(64);
}

void tst_LocalFile::spareCapacityPastTheEnd()
{
    QFETCH(QString, path);
    QFETCH(qsizetype, spare);

    const auto bytes = LocalFile::read(path, LocalFile::textLimit, spare);
    QVERIFY(bytes);
    QVERIFY(!bytes->isEmpty());
    QVERIFY2(bytes->capacity() - bytes->size() >= spare,
             qPrintable(QStringLiteral("%1 of %2 bytes spare")
                            .arg(bytes->capacity() - bytes->size())
                            .arg(spare)));
}

QTEST_GUILESS_MAIN(tst_LocalFile)
#include "tst_LocalFile.moc"
