/*
 * Checks the symbol table from both sides: each entry must lead to a readable SVG that draws in
 * the requested colour, and each SVG in the source directory must have an entry. Between the two,
 * a fixed list ties the table to the names used elsewhere. The remaining tests cover what callers
 * get for an unknown name and for a disabled icon. The tests share no state and can run in any
 * order.
 */
#include "TarnwickUI/Symbols.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

class tst_Symbols : public QObject {
    Q_OBJECT

private slots:
    // Every symbol of the table is shipped, readable and draws something in
    // exactly the colour asked for.
    void everySymbolRendersInTheRequestedColour()
    {
        // The three channels differ (255, 159, 10), so swapped red and blue would not go
        // unnoticed.
        const QColor orange(0xff, 0x9f, 0x0a);
        QSet<QString> names;
        for (const Symbols::Entry &entry : Symbols::table()) {
            QVERIFY2(!names.contains(entry.name),
                     qPrintable(QStringLiteral("duplicate ") + entry.name));
            names.insert(entry.name);

            QVERIFY2(QFile::exists(entry.resourcePath), qPrintable(entry.resourcePath));
            // Parsing the file directly separates a broken SVG from a fault in Symbols::pixmap,
            // which is tried next.
            QSvgRenderer renderer(entry.resourcePath);
            QVERIFY2(renderer.isValid(),
                     qPrintable(QStringLiteral("unreadable ") + entry.resourcePath));

            // Size 24 at a ratio of 2.0 means 48 x 48 device pixels. The size check divides by the
            // ratio again, while the loops below walk all 2304 real pixels.
            const QPixmap pixmap = Symbols::pixmap(entry.name, orange, 24, 2.0);
            QVERIFY2(!pixmap.isNull(), qPrintable(entry.name));
            QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(24, 24));
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            int covered = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    // Smoothed edges are partly transparent, and their colour can be off by
                    // rounding, so only opaque pixels are compared and counted.
                    if (pixel.alpha() < 255)
                        continue;
                    ++covered;
                    QCOMPARE(pixel.rgb(), orange.rgb());
                }
            }
            // A symbol that draws (almost) nothing is as broken as a missing one.
            QVERIFY2(covered > 40, qPrintable(entry.name + QStringLiteral(" draws nothing")));
            QVERIFY(!Symbols::icon(entry.name, orange).pixmap(16).isNull());
        }
    }

    // The names the views and the status item use, the manager window's included.
    void theTableHoldsEveryNameTheViewsUse()
    {
        const QStringList used = {
            "cloud.fill",
            "cloud.bolt.fill",
            "exclamationmark.triangle.fill",
            "xmark",
            "magnifyingglass",
            "xmark.circle.fill",
            "checkmark",
            "folder",
            "folder.fill",
            "person.fill",
            "person.2",
            "gearshape.fill",
            "slider.horizontal.3",
            "bolt",
            "bolt.fill",
            "bolt.badge.a",
            "terminal.fill",
            "key",
            "key.fill",
            "person.badge.key",
            "doc.on.clipboard",
            "star",
            "star.fill",
            "arrow.up.forward.square",
            "power",
            "arrow.clockwise",
            "gear",
            "info.circle",
            "trash",
        };
        // The list is kept by hand: a name newly used in a view is covered only once it is added
        // above.
        for (const QString &name : used)
            QVERIFY2(Symbols::contains(name), qPrintable(name));
    }

    // No shipped file is left out of the table (it would go stale unseen).
    void everyShippedFileIsInTheTable()
    {
        // Reads the source tree and not the built-in resources, so a file that was never
        // registered is found too. If the directory were missing, the loop would have nothing to
        // check, but the licence test after it would fail.
        const QDir directory(QStringLiteral(CORVEL_SOURCE_DIR "/resources/symbols"));
        QSet<QString> inTable;
        for (const Symbols::Entry &entry : Symbols::table())
            inTable.insert(QFileInfo(entry.resourcePath).fileName());
        for (const QString &file : directory.entryList({QStringLiteral("*.svg")}, QDir::Files))
            QVERIFY2(inTable.contains(file), qPrintable(file));
        QVERIFY(QFile::exists(directory.filePath(QStringLiteral("LICENSE.lucide"))));
    }

    void anUnknownNameGivesNothing()
    {
        // One letter short of "cloud.fill", so a lookup by prefix would be caught.
        QVERIFY(!Symbols::contains(QStringLiteral("cloud.fil")));
        QVERIFY(Symbols::pixmap(QStringLiteral("cloud.fil"), Qt::white, 16).isNull());
        QVERIFY(Symbols::icon(QStringLiteral("cloud.fil"), Qt::white).isNull());
    }

    void theDisabledIconIsDimmed()
    {
        const QIcon icon = Symbols::icon(QStringLiteral("star.fill"), Qt::white);
        const QImage normal = icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal).toImage();
        const QImage disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage();
        const QPoint centre(12, 12);
        // The centre lies within the filled star. Full opacity here shows that the low alpha of
        // the disabled image comes from dimming and not from an empty spot.
        QCOMPARE(normal.pixelColor(centre).alpha(), 255);
        QVERIFY(disabled.pixelColor(centre).alpha() < 128);
    }
};

QTEST_MAIN(tst_Symbols)
#include "tst_Symbols.moc"
