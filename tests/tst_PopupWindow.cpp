// The popup's window: the look it takes for the window system (a shadowed
// card where a compositor runs, rounded corners on Wayland, a bordered square
// without a compositor), the card placed where placement says with the shadow
// around it, and a press on the shadow closing it. Pictures of each look are
// saved under the build directory's "screenshots".
#include "Corvel/PopupWindow.h"
#include "TarnwickUI/Theme.h"
#include "support/ViewFixtures.h"

#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using Look = PopupWindow::Look;
using Kind = WindowSystem::Kind;

namespace {

// A view that paints every pixel of itself, with a scroll bar along its right
// edge up to the corners, as the popup's view may.
QWidget *opaqueView()
{
    auto *view = new QWidget;
    view->setFixedSize(400, 750);
    view->setAutoFillBackground(true);
    auto *area = new QScrollArea(view);
    area->setGeometry(0, 0, 400, 700);
    area->setFrameShape(QFrame::NoFrame);
    auto *tall = new QWidget;
    tall->setFixedSize(380, 3000);
    area->setWidget(tall);
    return view;
}

int alphaAt(const QImage &image, QPoint point)
{
    return qAlpha(image.pixel(point));
}

} // namespace

class tst_PopupWindow : public QObject {
    Q_OBJECT

private slots:
    void theLookFollowsTheWindowSystem_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("compositing");
        QTest::addColumn<Look>("look");
        QTest::newRow("X11 without a compositor") << Kind::x11 << false << Look::square;
        QTest::newRow("X11 with a compositor") << Kind::x11 << true << Look::shadowed;
        QTest::newRow("Xwayland") << Kind::xwayland << true << Look::shadowed;
        QTest::newRow("Wayland (sway)") << Kind::wayland << true << Look::rounded;
    }

    void theLookFollowsTheWindowSystem()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, compositing);
        QTEST(PopupWindow::lookFor(kind, compositing), "look");
    }

    // The card is where placement put it; the shadow lies around it, and
    // only in the shadowed look.
    void theCardIsPlacedAndTheShadowGoesAround()
    {
        PopupWindow window(Kind::x11);
        const QRect card(860, 40, 400, 750);
        for (const Look look : {Look::square, Look::rounded, Look::shadowed}) {
            window.setLook(look);
            window.setCardGeometry(card);
            QCOMPARE(window.cardGeometry(), card);
            QCOMPARE(window.geometry(),
                     look == Look::shadowed ? card.marginsAdded(PopupWindow::shadowMargins) : card);
        }
        // As a normal window there is no card and no shadow.
        window.setShownAsWindow(true);
        QCOMPARE(window.cardMargins(), QMargins());
    }

    // What a user sees at the corners: the desktop (transparent) beside a
    // rounded card, with shadow around a shadowed one; without a compositor
    // an opaque square edged with the border colour, never transparent
    // (which would show black).
    void cornersAndShadowInEachLook_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<Theme::Scheme>("scheme");
        QTest::newRow("square") << Look::square << Theme::Scheme::light;
        QTest::newRow("rounded") << Look::rounded << Theme::Scheme::light;
        QTest::newRow("shadowed") << Look::shadowed << Theme::Scheme::light;
        QTest::newRow("shadowed, dark") << Look::shadowed << Theme::Scheme::dark;
    }

    void cornersAndShadowInEachLook()
    {
        QFETCH(Look, look);
        QFETCH(Theme::Scheme, scheme);
        Theme::setScheme(scheme);
        auto light = qScopeGuard([] { Theme::setScheme(Theme::Scheme::light); });
        PopupWindow window(look == Look::rounded ? Kind::wayland : Kind::x11);
        window.setLook(look);
        window.setView(opaqueView());
        window.setCardGeometry(QRect(100, 100, 400, 750));
        ViewFixtures::show(window);
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect card = window.rect().marginsRemoved(window.cardMargins());

        const QPoint corners[] = {card.topLeft(), card.topRight(), card.bottomLeft(),
                                  card.bottomRight()};
        const QColor background = Theme::color(Theme::Color::windowBackground);
        // Inside, well clear of the scroll bar: the window's background, opaque.
        const QPoint inside = card.bottomLeft() + QPoint(40, -20);
        QCOMPARE(QColor(image.pixel(inside)).rgb(), background.rgb());
        QCOMPARE(alphaAt(image, inside), 255);
        const QColor border = Theme::color(Theme::Color::controlBorder);
        const auto composed = [&](int channel, int onto) {
            return (channel * border.alpha() + onto * (255 - border.alpha())) / 255;
        };
        for (const QPoint corner : corners) {
            const QColor pixel = image.pixelColor(corner);
            if (look == Look::square) {
                // The border over the background (on the left; the scroll bar is on the right).
                QCOMPARE(pixel.alpha(), 255);
                if (corner.x() == card.left())
                    QVERIFY(std::abs(pixel.red() - composed(border.red(), background.red())) <= 2);
                if (corner.x() == card.left())
                    QVERIFY(std::abs(pixel.green() -
                                     composed(border.green(), background.green())) <= 2);
            } else {
                // Cut away: nothing, or the shadow's black, never the card's colour.
                QVERIFY2(pixel.alpha() < 60 || pixel.value() < 10,
                         qPrintable(QStringLiteral("%1 at %2,%3")
                                        .arg(pixel.name(QColor::HexArgb))
                                        .arg(corner.x())
                                        .arg(corner.y())));
            }
        }
        if (look == Look::shadowed) {
            // Under the card the shadow shades; at the window's own corner it has faded out.
            const int below = alphaAt(image, QPoint(card.center().x(), card.bottom() + 3));
            QVERIFY2(below > 20 && below < 255, qPrintable(QString::number(below)));
            QCOMPARE(alphaAt(image, QPoint(0, 0)), 0);
        }
        const QString directory = QStringLiteral(CORVEL_BUILD_DIR "/screenshots");
        QVERIFY(QDir().mkpath(directory));
        QVERIFY(image.save(directory + QStringLiteral("/popup-window-%1.png")
                                           .arg(QString::fromLatin1(QTest::currentDataTag())
                                                    .replace(QStringLiteral(", "), "-"))));
    }

    // A press on the shadow is a press outside the popup.
    void aPressOnTheShadowCloses()
    {
        PopupWindow window(Kind::xwayland);
        window.setLook(Look::shadowed);
        window.setView(opaqueView());
        window.setCardGeometry(QRect(100, 100, 400, 750));
        ViewFixtures::show(window);
        QSignalSpy hidden(&window, &PopupWindow::hidden);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(4, 300));
        QCOMPARE(hidden.size(), 1);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(tst_PopupWindow)
#include "tst_PopupWindow.moc"
