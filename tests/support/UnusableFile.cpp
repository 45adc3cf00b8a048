/*
 * Supplies the test rows and the files for inputs that a reader has to refuse; the kinds named in
 * the rows are the strings that make() branches on.
 */
#include "UnusableFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace UnusableFile {

void addRows()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("directory") << "directory"
                               << "not a regular file";
    QTest::newRow("2 GB file") << "large"
                               << "larger than 4 MiB";
}

bool make(const QString &path, const QString &kind)
{
    if (kind == u"fifo")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == u"directory")
        return QDir().mkpath(path);
    // Kinds other than the two above end here. The cast precedes the shift because 2147483648 does
    // not fit in an int.
    QFile file(path);
    // Sparse: no disk used.
    return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
}

} // namespace UnusableFile
