#include "Desktop/PopupPlacement.h"

#include <QtTest>

namespace {

const QSize popup(400, 750);

// A 1920 x 1080 screen at the origin with a 32-pixel panel on one side.
ScreenArea screenWithPanel(const QString &edge)
{
    const QRect geometry(0, 0, 1920, 1080);
    QRect available = geometry;
    if (edge == u"top")
        available.setTop(32);
    else if (edge == u"bottom")
        available.setBottom(1080 - 32 - 1);
    else if (edge == u"left")
        available.setLeft(32);
    else if (edge == u"right")
        available.setRight(1920 - 32 - 1);
    return {geometry, available};
}

bool inside(const QRect &rect, const ScreenArea &screen)
{
    return screen.availableGeometry.contains(rect);
}

} // namespace

class tst_PopupPlacement : public QObject {
    Q_OBJECT
private slots:
    void opensAwayFromThePanel_data()
    {
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("expected");

        // Centred under or over the icon, a gap away from the panel.
        QTest::newRow("top panel") << "top" << QRect(1500, 4, 24, 24) << QRect(1312, 32, 400, 750);
        QTest::newRow("bottom panel")
            << "bottom" << QRect(1500, 1052, 24, 24) << QRect(1312, 1052 - 4 - 750, 400, 750);
        QTest::newRow("left panel")
            << "left" << QRect(4, 900, 24, 24) << QRect(32, 1080 - 750, 400, 750);
        QTest::newRow("right panel")
            << "right" << QRect(1892, 200, 24, 24) << QRect(1892 - 4 - 400, 0, 400, 750);
        // An icon in the top-right corner: the popup ends at the screen's edge.
        QTest::newRow("top-right corner")
            << "top" << QRect(1896, 4, 24, 24) << QRect(1520, 32, 400, 750);
    }

    void opensAwayFromThePanel()
    {
        QFETCH(QString, edge);
        QFETCH(QRect, icon);
        QFETCH(QRect, expected);
        const ScreenArea screen = screenWithPanel(edge);
        const QRect placed = PopupPlacement::place(
            popup, {.iconGeometry = icon, .activationPoint = std::nullopt}, QPoint(), {screen});
        QCOMPARE(placed, expected);
        QVERIFY(inside(placed, screen));
    }

    // No window manager, so no work area: the anchor and the screen's edges
    // tell where the panel is and how deep it is.
    void withoutAWorkAreaOpensPastThePanel_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("expected");

        const QRect small(0, 0, 1280, 800);
        const QRect large(0, 0, 1920, 1080);
        // A 28-pixel tray at the top right; the right edge lies nearer than the
        // top: the panel is still the top one, and the popup opens below it.
        QTest::newRow("icon in a corner of a top tray")
            << small << QRect(1252, 7, 18, 14) << QRect(880, 32, 400, 750);
        QTest::newRow("click point in a top panel")
            << small << QRect(1261, 14, 1, 1) << QRect(880, 33, 400, 750);
        QTest::newRow("click point in a bottom panel")
            << small << QRect(1088, 780, 1, 1) << QRect(880, 7, 400, 750);
        QTest::newRow("icon in a left panel")
            << large << QRect(6, 400, 20, 20) << QRect(36, 35, 400, 750);
        QTest::newRow("icon at the top of a right panel: top wins")
            << large << QRect(1900, 4, 16, 16) << QRect(1520, 28, 400, 750);
        // Less room below the panel than the popup wants: shorter, not over it.
        QTest::newRow("small screen")
            << QRect(0, 0, 1024, 600) << QRect(990, 4, 22, 22) << QRect(624, 34, 400, 566);
        QTest::newRow("click far from every edge: beside it, shrunk to the room")
            << large << QRect(960, 540, 1, 1) << QRect(761, 0, 400, 536);
    }

    void withoutAWorkAreaOpensPastThePanel()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, anchor);
        QFETCH(QRect, expected);
        const PopupAnchor from =
            anchor.size() == QSize(1, 1)
                ? PopupAnchor{.iconGeometry = std::nullopt, .activationPoint = anchor.topLeft()}
                : PopupAnchor{.iconGeometry = anchor, .activationPoint = {}};
        const QRect placed = PopupPlacement::place(popup, from, QPoint(), {{screen, screen}});
        QCOMPARE(placed, expected);
        QVERIFY(screen.contains(placed));
        QVERIFY(!placed.intersects(anchor));
    }

    void fallsBackFromGeometryToPointToCursor_data()
    {
        QTest::addColumn<std::optional<QRect>>("icon");
        QTest::addColumn<std::optional<QPoint>>("point");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QRect>("expectedAnchor");

        QTest::newRow("geometry wins")
            << std::optional(QRect(10, 2, 20, 20)) << std::optional(QPoint(500, 5))
            << QPoint(900, 5) << QRect(10, 2, 20, 20);
        QTest::newRow("unknown geometry: the activation point")
            << std::optional(QRect()) << std::optional(QPoint(500, 5)) << QPoint(900, 5)
            << QRect(500, 5, 1, 1);
        QTest::newRow("nothing known: the cursor")
            << std::optional<QRect>() << std::optional<QPoint>() << QPoint(900, 5)
            << QRect(900, 5, 1, 1);
        // Hosts that do not know where the icon is send (0, 0).
        QTest::newRow("point at (0,0) counts as unknown")
            << std::optional<QRect>() << std::optional(QPoint(0, 0)) << QPoint(900, 5)
            << QRect(900, 5, 1, 1);
    }

    void fallsBackFromGeometryToPointToCursor()
    {
        QFETCH(std::optional<QRect>, icon);
        QFETCH(std::optional<QPoint>, point);
        QFETCH(QPoint, cursor);
        QFETCH(QRect, expectedAnchor);
        QCOMPARE(
            PopupPlacement::anchorRect({.iconGeometry = icon, .activationPoint = point}, cursor),
            expectedAnchor);
    }

    void anchorAtTheOriginStaysOnScreen()
    {
        // Nothing but (0, 0) is known: the popup opens into the screen from its corner.
        const ScreenArea screen = screenWithPanel("top");
        const QRect placed = PopupPlacement::place(
            popup, {.iconGeometry = std::nullopt, .activationPoint = QPoint(0, 0)}, QPoint(0, 0),
            {screen});
        QCOMPARE(placed, QRect(0, 32, 400, 750));
    }

    void popupLargerThanTheScreenIsShrunkToIt()
    {
        const ScreenArea small{QRect(0, 0, 1024, 600), QRect(0, 27, 1024, 573)};
        const QRect placed = PopupPlacement::place(
            popup, {.iconGeometry = QRect(990, 2, 22, 22), .activationPoint = std::nullopt},
            QPoint(), {small});
        QCOMPARE(placed, QRect(624, 28, 400, 572));
        QVERIFY(inside(placed, small));

        // No work area and the cursor near the bottom: the popup ends above
        // it, as tall as the room there.
        const ScreenArea tiny{QRect(0, 0, 320, 480), QRect(0, 0, 320, 480)};
        QCOMPARE(PopupPlacement::place(popup, {}, QPoint(100, 470), {tiny}), QRect(0, 0, 320, 457));
    }

    void secondScreenLeftOfTheFirst()
    {
        const ScreenArea primary{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
        const ScreenArea left{QRect(-1280, 0, 1280, 1024), QRect(-1280, 28, 1280, 996)};
        const QList<ScreenArea> screens{primary, left};

        // An icon at the right end of the left screen's top panel: the popup
        // stays on that screen, with negative coordinates, and does not spill
        // over onto the primary one.
        const QRect nearSeam = PopupPlacement::place(
            popup, {.iconGeometry = QRect(-26, 2, 22, 22), .activationPoint = std::nullopt},
            QPoint(), screens);
        QCOMPARE(nearSeam, QRect(-400, 28, 400, 750));
        QVERIFY(inside(nearSeam, left));

        const QRect middle = PopupPlacement::place(
            popup, {.iconGeometry = std::nullopt, .activationPoint = QPoint(-640, 10)}, QPoint(),
            screens);
        QCOMPARE(middle, QRect(-839, 28, 400, 750));

        // The primary screen's bottom panel opens upwards.
        const QRect primaryBottom = PopupPlacement::place(
            popup, {.iconGeometry = QRect(1800, 1050, 24, 24), .activationPoint = std::nullopt},
            QPoint(), screens);
        QCOMPARE(primaryBottom, QRect(1520, 1040 - 750, 400, 750));
        QVERIFY(inside(primaryBottom, primary));
    }

    void pointBetweenScreensUsesTheNearestOne()
    {
        const ScreenArea a{QRect(0, 0, 1000, 800), QRect(0, 0, 1000, 800)};
        const ScreenArea b{QRect(1000, 200, 1000, 800), QRect(1000, 200, 1000, 800)};
        // (1500, 100) lies on neither screen; b is the closer one.
        const QRect placed = PopupPlacement::place(popup, {}, QPoint(1500, 100), {a, b});
        QVERIFY(inside(placed, b));
    }

    void withoutScreensOpensBelowTheAnchor()
    {
        QCOMPARE(PopupPlacement::place(popup, {}, QPoint(50, 10), {}), QRect(50, 15, 400, 750));
    }

    // As a normal window (no tray to open it from): the title bar fits too, and
    // a popup cut short gets the width of the scroll bar it then shows.
    void asAWindowFitsWithItsTitleBar_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("room enough") << QSize(1920, 1040) << QSize(400, 750);
        QTest::newRow("just enough") << QSize(1280, 798) << QSize(400, 750);
        QTest::newRow("a 1280 x 800 screen under GNOME's top bar")
            << QSize(1280, 768) << QSize(415, 720);
        QTest::newRow("narrower than the popup and its scroll bar")
            << QSize(410, 500) << QSize(410, 452);
    }

    void asAWindowFitsWithItsTitleBar()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(PopupPlacement::windowSize(popup, available, 48, 15), expected);
    }
};

QTEST_GUILESS_MAIN(tst_PopupPlacement)
#include "tst_PopupPlacement.moc"
