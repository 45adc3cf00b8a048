#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

// Fusion draws every control from the palette, so the dark palette is honoured
// whatever style the desktop would have chosen. One instance serves all.
QStyle *fusionStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(qApp);
    }
    return style;
}

// Gives every widget added below the root the same style once it is fully
// built (ChildPolished arrives after construction, before it is first shown).
class AppearanceKeeper : public QObject {
public:
    using QObject::QObject;

    static void adopt(QWidget *widget)
    {
        static AppearanceKeeper *keeper = new AppearanceKeeper(qApp);
        if (widget->style() != fusionStyle())
            widget->setStyle(fusionStyle());
        widget->removeEventFilter(keeper);
        widget->installEventFilter(keeper);
        for (QObject *child : widget->children()) {
            if (child->isWidgetType())
                adopt(static_cast<QWidget *>(child));
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                adopt(static_cast<QWidget *>(child));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::caption:
        return 11;
    }
    return 13;
}

int symbolSize(TextStyle style)
{
    return pixelSize(style) + (style == TextStyle::caption ? 1 : 2);
}

QFont font(TextStyle style, Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize(style));
    switch (weight) {
    case Weight::regular:
        result.setWeight(QFont::Normal);
        break;
    case Weight::medium:
        result.setWeight(QFont::Medium);
        break;
    case Weight::semibold:
        result.setWeight(QFont::DemiBold);
        break;
    }
    return result;
}

QColor color(Color which)
{
    switch (which) {
    case Color::primary:
        return QColor(255, 255, 255, 220);
    case Color::secondary:
        return QColor(255, 255, 255, 140);
    case Color::tertiary:
        return QColor(255, 255, 255, 95);
    case Color::quaternaryFill:
        return QColor(255, 255, 255, 20);
    case Color::windowBackground:
        return QColor(0x28, 0x28, 0x2a);
    case Color::cardBackground:
        return QColor(255, 255, 255, 14);
    case Color::separator:
        return QColor(255, 255, 255, 28);
    case Color::accent:
        return QColor(0x0a, 0x84, 0xff);
    case Color::red:
        return QColor(0xff, 0x45, 0x3a);
    case Color::green:
        return QColor(0x32, 0xd7, 0x4b);
    case Color::orange:
        return QColor(0xff, 0x9f, 0x0a);
    case Color::yellow:
        return QColor(0xff, 0xd6, 0x0a);
    }
    return {};
}

QColor color(Color which, qreal opacity)
{
    QColor result = color(which);
    result.setAlphaF(result.alphaF() * opacity);
    return result;
}

QColor ruleColor(RuleColor which)
{
    switch (which) {
    case RuleColor::red:
        return color(Color::red);
    case RuleColor::orange:
        return color(Color::orange);
    case RuleColor::yellow:
        return color(Color::yellow);
    case RuleColor::green:
        return color(Color::green);
    case RuleColor::blue:
        return QColor(0x40, 0x9c, 0xff);
    case RuleColor::purple:
        return QColor(0xbf, 0x5a, 0xf2);
    }
    return {};
}

QColor ruleCardBackground(RuleColor which)
{
    // As much of the colour over the window as the text on the card allows:
    // the card says "careful" without taking the contrast from what it says.
    const QColor tint = ruleColor(which);
    const QColor base = color(Color::windowBackground);
    const auto mixed = [&](double amount) {
        const auto channel = [amount](int from, int to) {
            return int(std::lround(from + (to - from) * amount));
        };
        return QColor(channel(base.red(), tint.red()), channel(base.green(), tint.green()),
                      channel(base.blue(), tint.blue()));
    };
    const auto readable = [](const QColor &card) {
        for (Color text : {Color::primary, Color::secondary, Color::orange}) {
            if (contrastRatio(color(text), card) < minimumTextContrast)
                return false;
        }
        return true;
    };
    double amount = 0.22;
    while (amount > 0.02 && !readable(mixed(amount)))
        amount -= 0.02;
    return mixed(amount);
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // A translucent colour is what it looks like over the background.
    const double a = foreground.alphaF();
    const QColor drawn =
        QColor::fromRgbF(float(foreground.redF() * a + background.redF() * (1 - a)),
                         float(foreground.greenF() * a + background.greenF() * (1 - a)),
                         float(foreground.blueF() * a + background.blueF() * (1 - a)));
    const double l1 = luminance(drawn);
    const double l2 = luminance(background);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

void setForeground(QWidget *widget, const QColor &foreground)
{
    // Only the enabled groups: a disabled control keeps the palette's dimmed text.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, foreground);
    }
    widget->setPalette(palette);
}

void style(QWidget *widget, TextStyle textStyle, Weight weight, Color foreground)
{
    widget->setFont(font(textStyle, weight));
    setForeground(widget, color(foreground));
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color(Color::separator));
    line->setPalette(palette);
    return line;
}

QPalette darkPalette()
{
    const QColor window = color(Color::windowBackground);
    const QColor text = color(Color::primary);
    const QColor control(0x3a, 0x3a, 0x3c);
    const QColor disabledText(255, 255, 255, 80);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::AlternateBase, control);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, color(Color::tertiary));
    palette.setColor(QPalette::Button, control);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, color(Color::red));
    palette.setColor(QPalette::Highlight, color(Color::accent));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, color(Color::accent));
    palette.setColor(QPalette::ToolTipBase, control);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
    palette.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x4a));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x32));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

void applyDarkAppearance(QWidget *root)
{
    root->setPalette(darkPalette());
    root->setAutoFillBackground(true);
    AppearanceKeeper::adopt(root);
}

} // namespace Theme
