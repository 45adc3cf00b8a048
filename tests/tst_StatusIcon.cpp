#include "Desktop/StatusIcon.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>

#include <optional>

Q_DECLARE_METATYPE(std::optional<DesktopColorScheme::Scheme>)
Q_DECLARE_METATYPE(StatusIcon::Drawing)

namespace {

// WCAG 2's contrast ratio.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class tst_StatusIcon : public QObject {
    Q_OBJECT
private slots:
    void choosesTheIconForTheHostAndTheScheme_data()
    {
        QTest::addColumn<bool>("hostRecolours");
        QTest::addColumn<std::optional<DesktopColorScheme::Scheme>>("preference");
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<StatusIcon::Drawing>("pixmaps");

        using Scheme = DesktopColorScheme::Scheme;
        using Drawing = StatusIcon::Drawing;
        // A recolouring host always gets the symbolic icon by name.
        QTest::newRow("recolours, dark")
            << true << std::optional(Scheme::dark) << "corvel-symbolic" << Drawing::light;
        // The pixmaps follow the scheme even for a host that recolours: the name stays
        // corvel-symbolic while a light scheme calls for the dark drawing.
        QTest::newRow("recolours, light")
            << true << std::optional(Scheme::light) << "corvel-symbolic" << Drawing::dark;
        QTest::newRow("recolours, unknown")
            << true << std::optional<Scheme>() << "corvel-symbolic" << Drawing::twoTone;
        // Another host gets the outlined icon, or the one in the colour that
        // stands out on the preferred scheme once there is one; by name too.
        QTest::newRow("as is, unknown")
            << false << std::optional<Scheme>() << "corvel" << Drawing::twoTone;
        QTest::newRow("as is, dark")
            << false << std::optional(Scheme::dark) << "corvel-light" << Drawing::light;
        QTest::newRow("as is, light")
            << false << std::optional(Scheme::light) << "corvel-dark" << Drawing::dark;
    }

    void choosesTheIconForTheHostAndTheScheme()
    {
        QFETCH(bool, hostRecolours);
        QFETCH(std::optional<DesktopColorScheme::Scheme>, preference);
        QFETCH(QString, iconName);
        QFETCH(StatusIcon::Drawing, pixmaps);
        const StatusIcon::Look look = StatusIcon::choose("corvel", hostRecolours, preference);
        QCOMPARE(look.iconName, iconName);
        QCOMPARE(look.pixmaps, pixmaps);
        // The base only goes in front of the suffix: where the first base gives corvel-light, this
        // one has to give corvel-impersonating-light. replace() alters iconName itself, so this
        // comparison comes after the one that needs the plain name.
        QCOMPARE(StatusIcon::choose("corvel-impersonating", hostRecolours, preference).iconName,
                 iconName.replace("corvel", "corvel-impersonating"));
    }

    void everyNamedIconIsShipped()
    {
        for (const char *base : {"corvel", "corvel-impersonating"}) {
            for (const char *variant : {"", "-symbolic", "-light", "-dark"}) {
                const QString name = QString::fromLatin1(base) + QString::fromLatin1(variant);
                QVERIFY2(!StatusIcon::source(name).isEmpty(), qPrintable(name));
            }
        }
        // An unknown name gives an empty source, not some fallback drawing; otherwise the loop
        // above would prove nothing.
        QVERIFY(StatusIcon::source("corvel-missing").isEmpty());
        // Plasma recolours by this class; GTK recolours any symbolic drawing.
        QVERIFY(StatusIcon::source("corvel-symbolic").contains("ColorScheme-Text"));
    }

    // Sampled in the cloud's body (12, 16), on its bottom edge (12, 19: the
    // outline, where there is one) and below it (12, 22) in a 24-pixel drawing.
    void drawsEachLookInItsColours_data()
    {
        QTest::addColumn<StatusIcon::Drawing>("drawing");
        QTest::addColumn<QColor>("body");
        QTest::addColumn<std::optional<QColor>>("outline");

        // GNOME's own light and dark symbolic colours.
        QTest::newRow("light") << StatusIcon::Drawing::light << QColor(0xee, 0xee, 0xec)
                               << std::optional<QColor>();
        QTest::newRow("dark") << StatusIcon::Drawing::dark << QColor(0x2e, 0x34, 0x36)
                              << std::optional<QColor>();
        QTest::newRow("outlined") << StatusIcon::Drawing::twoTone << QColor(0xf6, 0xf6, 0xf6)
                                  << std::optional(QColor(0x1c, 0x1c, 0x1c));
    }

    void drawsEachLookInItsColours()
    {
        QFETCH(StatusIcon::Drawing, drawing);
        QFETCH(QColor, body);
        QFETCH(std::optional<QColor>, outline);
        const QImage image = StatusIcon::render("corvel", drawing, 24);
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(image.pixelColor(12, 16), body);
        // The light and dark rows leave the outline empty, so their edge pixel goes unchecked.
        if (outline)
            QCOMPARE(image.pixelColor(12, 19), *outline);
        // Only alpha is compared here, since a fully transparent pixel has no visible colour.
        QCOMPARE(image.pixelColor(12, 22).alpha(), 0);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    // A rule's colour reaches every panel as it is: by a name no host
    // recolours, whatever the scheme, with pixmaps in the same colour.
    void aRuleColourGoesToEveryHost()
    {
        using Scheme = DesktopColorScheme::Scheme;
        for (bool recolours : {true, false}) {
            for (const auto preference : {std::optional<Scheme>(), std::optional(Scheme::dark),
                                          std::optional(Scheme::light)}) {
                const StatusIcon::Look look =
                    StatusIcon::choose("corvel", recolours, preference, RuleColor::red);
                QCOMPARE(look.iconName, QString("corvel-red"));
                QCOMPARE(look.pixmaps, StatusIcon::Drawing::twoTone);
                QCOMPARE(look.tint, std::optional(RuleColor::red));
            }
        }
        QCOMPARE(StatusIcon::choose("corvel-impersonating", true, std::nullopt, RuleColor::blue)
                     .iconName,
                 QString("corvel-impersonating-blue"));
    }

    void everyRuleColourIsShippedAndDrawnInItsColour()
    {
        QColor previous;
        for (RuleColor color : RuleColors::allCases()) {
            for (const char *base : {"corvel", "corvel-impersonating"}) {
                const QString name =
                    QString::fromLatin1(base) + u'-' + RuleColors::stringValue(color);
                QVERIFY2(!StatusIcon::source(name).isEmpty(), qPrintable(name));
            }
            const QImage image =
                StatusIcon::render("corvel", StatusIcon::Drawing::twoTone, 24, color);
            const QColor body = image.pixelColor(12, 16);
            // Opaque, in the dark outline, and a colour of its own.
            QCOMPARE(body.alpha(), 255);
            QCOMPARE(image.pixelColor(12, 19), QColor(0x1c, 0x1c, 0x1c));
            QVERIFY(body != previous && body.hsvSaturation() > 100);
            previous = body;
            // The colour itself stands out at 3:1 on the dark panels of the
            // common desktops (Breeze Dark's, and a grey one a little
            // lighter); on light ones the dark outline does.
            for (const QColor panel : {QColor(0x31, 0x36, 0x3b), QColor(0x45, 0x45, 0x45)})
                QVERIFY2(contrast(body, panel) >= 3.0,
                         qPrintable(RuleColors::stringValue(color) + u' ' + panel.name()));
            for (const QColor panel : {QColor(Qt::white), QColor(0xdc, 0xdc, 0xdc)})
                QVERIFY(contrast(image.pixelColor(12, 19), panel) >= 3.0);
        }
        QCOMPARE(StatusIcon::render("corvel", StatusIcon::Drawing::twoTone, 24, RuleColor::red)
                     .pixelColor(12, 16),
                 QColor(0xf6, 0x61, 0x51));
    }

    void theAttentionIconIsShippedForEveryHost()
    {
        QCOMPARE(StatusIcon::attention(true).iconName, QString("corvel-attention-symbolic"));
        QCOMPARE(StatusIcon::attention(false).iconName, QString("corvel-attention"));
        QVERIFY(StatusIcon::source("corvel-attention-symbolic").contains("ColorScheme-Text"));
        const QImage image =
            StatusIcon::render(StatusIcon::attentionBaseName, StatusIcon::Drawing::twoTone, 24);
        QCOMPARE(image.pixelColor(12, 9), QColor(0xf5, 0xc2, 0x11));  // the amber cloud
        QCOMPARE(image.pixelColor(12, 13), QColor(0x1c, 0x1c, 0x1c)); // its mark
    }

    // Plasma draws a tray icon sharp at any scale only from its desktop
    // theme: every tray icon we ship is there too, an element named after it,
    // drawn as its own file draws it (recoloured alike: the shape compared).
    void everyTrayIconIsInPlasmasThemeLayout()
    {
        QSvgRenderer theme(QStringLiteral(CORVEL_PLASMA_THEME_ICONS));
        QVERIFY2(theme.isValid(), CORVEL_PLASMA_THEME_ICONS);
        const QDir shipped(
            QStringLiteral(CORVEL_SOURCE_DIR "/resources/icons/hicolor/scalable/status"));
        const QStringList files = shipped.entryList({QStringLiteral("*.svg")});
        QVERIFY(files.size() >= 20);
        const auto shape = [](QSvgRenderer &renderer, const QString &element) {
            QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            if (element.isEmpty())
                renderer.render(&painter);
            else
                renderer.render(&painter, element);
            painter.end();
            return image.convertToFormat(QImage::Format_Alpha8);
        };
        for (const QString &file : files) {
            const QString name = file.chopped(4);
            QVERIFY2(theme.elementExists(name), qPrintable(name));
            const QRectF bounds =
                theme.transformForElement(name).mapRect(theme.boundsOnElement(name));
            QCOMPARE(bounds.size(), QSizeF(24, 24));
            QSvgRenderer own(shipped.filePath(file));
            const QImage expected = shape(own, {});
            const QImage drawn = shape(theme, name);
            int differing = 0;
            for (int y = 0; y < 48; ++y) {
                for (int x = 0; x < 48; ++x)
                    differing += std::abs(expected.pixelColor(x, y).alpha() -
                                          drawn.pixelColor(x, y).alpha()) > 8;
            }
            QVERIFY2(differing == 0,
                     qPrintable(QStringLiteral("%1: %2 pixels").arg(name).arg(differing)));
        }
        // Symbolic icons keep the class Plasma recolours by.
        QVERIFY(theme.elementExists(QStringLiteral("corvel-symbolic")));
        QFile file(QStringLiteral(CORVEL_PLASMA_THEME_ICONS));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("current-color-scheme"));
    }
};

// A QCoreApplication is enough: drawing into a QImage needs no window system.
QTEST_GUILESS_MAIN(tst_StatusIcon)
#include "tst_StatusIcon.moc"
