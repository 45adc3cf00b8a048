// The theme's colours in both schemes, measured as WCAG measures them: every
// text colour at 4.5:1 or more against each background it is drawn on, every
// control's outline and the focus ring at 3:1, the context card in each
// rule's tint included; and a check box and a field drawn by the style, whose
// outlines must show on the window in both schemes.
#include "TarnwickUI/ProminentButton.h"
#include "TarnwickUI/Theme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using Theme::Color;

Q_DECLARE_METATYPE(Theme::Scheme)

namespace {

// WCAG 2 relative luminance of an opaque colour.
double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A colour with its opacity laid over an opaque one.
QColor over(const QColor &top, const QColor &below)
{
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + below.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + below.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + below.blueF() * (1 - alpha)));
}

struct Layer {
    Color color;
    qreal opacity = 1;
};

// The backgrounds of the popup and the manager window, each a stack of fills
// over the window, as the views paint them.
struct Background {
    const char *name;
    QList<Layer> layers;
};

const QList<Background> backgrounds = {
    {"window", {}},
    {"context card", {{Color::cardBackground}}},
    {"active row", {{Color::accent, 0.08}}},
    {"active row under the pointer", {{Color::accent, 0.14}}},
    {"row under the pointer", {{Color::primary, 0.06}}},
    {"error banner", {{Color::red, 0.10}}},
    {"search field", {{Color::quaternaryFill}}},
};

QColor opaque(const QList<Layer> &layers)
{
    QColor result = Theme::color(Color::windowBackground);
    for (const Layer &layer : layers)
        result = over(Theme::color(layer.color, layer.opacity), result);
    return result;
}

// Which text colour is drawn on which background, and the figure it must reach.
struct Use {
    const char *what;
    Color foreground;
    QList<const char *> on;
    QList<Layer> under = {}; // a fill right below the text, such as a badge's
    double minimum = 4.5;
};

const QList<Use> uses = {
    {"text",
     Color::primary,
     {"window", "context card", "active row", "active row under the pointer",
      "row under the pointer", "error banner", "search field"}},
    {"dimmed text",
     Color::secondary,
     {"window", "context card", "active row", "active row under the pointer",
      "row under the pointer"}},
    {"faint captions and placeholders", Color::tertiary, {"window", "search field"}},
    {"links and borderless buttons", Color::accent, {"window", "context card"}},
    {"impersonation, highlighted", Color::orange, {"window", "context card"}},
    {"error line", Color::red, {"window"}},
    {"active badge", Color::green, {"window", "active row"}, {{Color::green, 0.15}}},
    {"outline of fields, check boxes and buttons",
     Color::controlBorder,
     {"window", "context card", "active row"},
     {},
     3},
    {"focus ring and the default button's outline",
     Color::accent,
     {"window", "context card", "active row"},
     {},
     3},
    {"the pin star", Color::yellow, {"window", "active row"}, {}, 3},
};

} // namespace

class tst_Theme : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Theme::setScheme(Theme::Scheme::light); }

    void everyColourMeetsItsContrast_data()
    {
        QTest::addColumn<Theme::Scheme>("scheme");
        QTest::newRow("light") << Theme::Scheme::light;
        QTest::newRow("dark") << Theme::Scheme::dark;
    }

    void everyColourMeetsItsContrast()
    {
        QFETCH(Theme::Scheme, scheme);
        Theme::setScheme(scheme);
        QStringList failures;
        for (const Use &use : uses) {
            for (const char *name : use.on) {
                const auto background =
                    std::find_if(backgrounds.begin(), backgrounds.end(),
                                 [&](const Background &b) { return qstrcmp(b.name, name) == 0; });
                QVERIFY2(background != backgrounds.end(), name);
                const QColor below = opaque(background->layers + use.under);
                const QColor shown = over(Theme::color(use.foreground), below);
                const double measured = contrast(shown, below);
                if (measured < use.minimum)
                    failures.append(QStringLiteral("%1 on %2: %3:1, below %4:1")
                                        .arg(QLatin1String(use.what), QLatin1String(name))
                                        .arg(measured, 0, 'f', 2)
                                        .arg(use.minimum));
            }
        }
        // White on the default button's fill.
        const double onButton = contrast(Qt::white, Theme::color(Color::accentFill));
        if (onButton < 4.5)
            failures.append(QStringLiteral("default button text: %1:1").arg(onButton, 0, 'f', 2));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A context rule's tint on the context card (and on the switch's question,
    // which wears the same), in each colour: the card's texts stay readable,
    // the label filled with the rule's colour reads on its fill, and the
    // rule's colour, as the card's border and the editor's swatch, shows on
    // the card and on the window.
    void ruleTintsKeepEveryTextReadable_data() { everyColourMeetsItsContrast_data(); }

    void ruleTintsKeepEveryTextReadable()
    {
        QFETCH(Theme::Scheme, scheme);
        Theme::setScheme(scheme);
        const QColor window = Theme::color(Color::windowBackground);
        const QColor plainCard = opaque({{Color::cardBackground}});
        QStringList failures;
        const auto check = [&](const QString &what, double measured, double minimum) {
            if (measured < minimum)
                failures.append(QStringLiteral("%1: %2:1, below %3:1")
                                    .arg(what)
                                    .arg(measured, 0, 'f', 2)
                                    .arg(minimum));
        };
        for (RuleColor rule : RuleColors::allCases()) {
            const QString name = RuleColors::stringValue(rule);
            const QColor card = Theme::ruleCardBackground(rule);
            QCOMPARE(card.alpha(), 255);
            QVERIFY2(card != plainCard, qPrintable(name + QStringLiteral(": no tint")));
            for (Color text : {Color::primary, Color::secondary, Color::orange, Color::accent})
                check(QStringLiteral("text colour %1 on the %2 card").arg(int(text)).arg(name),
                      contrast(over(Theme::color(text), card), card), 4.5);
            const QColor mark = Theme::ruleColor(rule);
            check(QStringLiteral("the %1 label").arg(name),
                  contrast(Theme::ruleLabelText(rule), mark), 4.5);
            check(QStringLiteral("the %1 border on its card").arg(name), contrast(mark, card), 3);
            check(QStringLiteral("the %1 swatch on the window").arg(name), contrast(mark, window),
                  3);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // The contrast function itself, on the figures WCAG gives.
    void theMeasureIsWcags()
    {
        QCOMPARE(contrast(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrast(Qt::white, Qt::white), 1.0);
        QVERIFY(qAbs(contrast(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
        QVERIFY(qAbs(contrast(QColor(0x0a, 0x84, 0xff), QColor(0x28, 0x28, 0x2a)) - 4.03) < 0.01);
    }

    // Drawn by the style: the square of a check box and the frame of a field
    // stand out from the window by 3:1 or more, in both schemes.
    void checkBoxesAndFieldsShowTheirOutline_data() { everyColourMeetsItsContrast_data(); }

    void checkBoxesAndFieldsShowTheirOutline()
    {
        QFETCH(Theme::Scheme, scheme);
        Theme::setScheme(scheme);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *box = new QCheckBox(QStringLiteral("Launch at Login"), &window);
        auto *field = new QLineEdit(&window);
        auto *button = new ProminentButton(QStringLiteral("Create"), &window);
        layout->addWidget(box);
        layout->addWidget(field);
        layout->addWidget(button);
        Theme::applyAppearance(&window);
        window.resize(240, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        const QColor background = Theme::color(Color::windowBackground);

        // The best contrast along the middle row of a rectangle's left edge,
        // a pixel either way.
        const auto edgeContrast = [&](const QRect &rect) {
            double best = 1;
            const qreal ratio = image.devicePixelRatio();
            for (int x = rect.left() - 1; x <= rect.left() + 1; ++x) {
                const QPoint pixel = QPointF(QPointF(x, rect.center().y()) * ratio).toPoint();
                best = std::max(best, contrast(image.pixelColor(pixel), background));
            }
            return best;
        };

        QStyleOptionButton option;
        option.initFrom(box);
        const QRect square =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const double squareContrast = edgeContrast(square.translated(box->pos()));
        QVERIFY2(squareContrast >= 3, qPrintable(QString::number(squareContrast)));
        const double fieldContrast = edgeContrast(field->geometry());
        QVERIFY2(fieldContrast >= 3, qPrintable(QString::number(fieldContrast)));
        const double buttonContrast = edgeContrast(button->geometry());
        QVERIFY2(buttonContrast >= 3, qPrintable(QString::number(buttonContrast)));
    }
};

QTEST_MAIN(tst_Theme)
#include "tst_Theme.moc"
