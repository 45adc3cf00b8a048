/*
 * Supplies fonts, colours, palettes and a widget style for one of two schemes. The scheme is a
 * single variable in this file: setScheme changes it, and colours are resolved from it when they
 * are asked for, so a widget styled earlier keeps the colours it was given. Choose the scheme
 * first, then build the views and call applyAppearance on their root. That call sets the palette,
 * puts the shared style on the existing tree and leaves an event filter behind that does the same
 * for widgets added later. The rule cards mix their background from the same colours and check it
 * with contrastRatio.
 */
#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

// Plain shared state without a lock, meant for the GUI thread. Changing it repaints nothing by
// itself.
Scheme currentScheme = Scheme::light;

// Fusion draws every control from the palette, so the scheme's palette is
// honoured whatever style the desktop would have chosen. Its own outlines are
// the window colour a little darker, which neither scheme can see (about 2:1
// and less): the outlines of fields, check boxes and buttons are drawn again
// in the scheme's control border.
class OutlinedStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it is given.
    OutlinedStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Fusion draws first, so that the new outline covers its own fainter one.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_FrameLineEdit:
            outline(painter, option->rect, option->state & State_HasFocus);
            break;
        case PE_PanelButtonCommand: {
            // The cast gives null when the option is of another kind; the button then gets the
            // ordinary border.
            const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            outline(painter, option->rect,
                    button && (button->features & QStyleOptionButton::DefaultButton));
            break;
        }
        default:
            break;
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto *spinBox = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        const auto *comboBox = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        // Frameless boxes, such as editors set into another view, asked for no border and get
        // none.
        if ((control == CC_SpinBox && spinBox && spinBox->frame) ||
            (control == CC_ComboBox && comboBox && comboBox->frame))
            outline(painter, option->rect, option->state & State_HasFocus);
    }

private:
    static void outline(QPainter *painter, const QRect &rect, bool emphasised)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(color(emphasised ? Color::accent : Color::controlBorder), 1));
        // The half-pixel inset puts the centre of the one-pixel pen in the middle of a pixel. For
        // a rect 100 wide the line runs from 0.5 to 99.5 and fills whole pixels; on the bare edge
        // it would blur over two and be clipped.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
    }
};

// One instance serves all.
QStyle *fusionStyle()
{
    // QPointer turns null when the application deletes the style, so a later call makes a new one
    // instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new OutlinedStyle;
        // QWidget::setStyle takes no ownership, so the application object is made the owner.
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
        // A style set on a widget does not pass to its children, which is why the whole tree is
        // walked. The test spares widgets that already have it a needless repolish.
        if (widget->style() != fusionStyle())
            widget->setStyle(fusionStyle());
        // Taking the filter off first keeps it installed once, however often a widget is adopted.
        widget->removeEventFilter(keeper);
        widget->installEventFilter(keeper);
        // Reaches the children that already exist; those added later come in through
        // ChildPolished, each with its own subtree.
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
        // The event is watched, not consumed, so the widget still receives it.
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
    // Reached just for a value outside the enumerators; body size is the fallback.
    return 13;
}

int symbolSize(TextStyle style)
{
    // Gives 15 for body, 14 for callout and 12 for caption.
    return pixelSize(style) + (style == TextStyle::caption ? 1 : 2);
}

QFont font(TextStyle style, Weight weight)
{
    // Starting from the application's font keeps the desktop's family; size and weight are
    // replaced.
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

void setScheme(Scheme scheme)
{
    currentScheme = scheme;
}

namespace {

// The scheme is a parameter, not read from currentScheme, so that palette() can answer for a
// scheme that is not the current one.
QColor colorIn(Scheme scheme, Color which)
{
    // Text is white or black at an opacity, so it reads on every tint below it.
    const bool dark = scheme == Scheme::dark;
    const auto ink = [dark](int alpha) {
        return dark ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
    };
    switch (which) {
    case Color::primary:
        return ink(dark ? 220 : 224);
    case Color::secondary:
        return ink(150);
    case Color::tertiary:
        return ink(dark ? 135 : 145);
    case Color::quaternaryFill:
        return ink(dark ? 20 : 13);
    case Color::windowBackground:
        return dark ? QColor(0x28, 0x28, 0x2a) : QColor(0xec, 0xec, 0xec);
    case Color::cardBackground:
        return dark ? QColor(255, 255, 255, 14) : QColor(255, 255, 255, 153);
    case Color::separator:
        return ink(28);
    case Color::controlBorder:
        return ink(dark ? 110 : 120);
    case Color::accent:
        return dark ? QColor(0x6c, 0xb4, 0xff) : QColor(0x00, 0x60, 0xc8);
    case Color::accentFill:
        return dark ? QColor(0x0a, 0x60, 0xd6) : QColor(0x00, 0x60, 0xc8);
    case Color::red:
        return dark ? QColor(0xff, 0x69, 0x61) : QColor(0xc4, 0x1e, 0x1e);
    case Color::green:
        return dark ? QColor(0x32, 0xd7, 0x4b) : QColor(0x0a, 0x5c, 0x25);
    case Color::orange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0x9c, 0x4a, 0x00);
    case Color::yellow:
        return dark ? QColor(0xff, 0xd6, 0x0a) : QColor(0x9a, 0x6b, 0x00);
    }
    return {};
}

// A translucent colour as it looks drawn over an opaque background.
QColor over(const QColor &colour, const QColor &background)
{
    // Ordinary alpha blending, channel by channel, with an opaque result. White at alpha 14 of 255
    // over a grey of 40 gives 14 + 40 * 0.945, about 52.
    const double a = colour.alphaF();
    const auto channel = [a](double top, double below) { return float(top * a + below * (1 - a)); };
    return QColor::fromRgbF(channel(colour.redF(), background.redF()),
                            channel(colour.greenF(), background.greenF()),
                            channel(colour.blueF(), background.blueF()));
}

} // namespace

QColor color(Color which)
{
    return colorIn(currentScheme, which);
}

QColor color(Color which, qreal opacity)
{
    QColor result = color(which);
    // Multiplies the colour's own alpha: the separator, alpha 28, at opacity 0.5 ends near 14.
    // Setting the opacity outright would make translucent colours stronger.
    result.setAlphaF(result.alphaF() * opacity);
    return result;
}

QColor ruleColor(RuleColor which)
{
    const bool dark = currentScheme == Scheme::dark;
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
        return color(Color::accent);
    // Purple has no named counterpart in Color, so its two shades are kept here.
    case RuleColor::purple:
        return dark ? QColor(0xc8, 0x7c, 0xff) : QColor(0x8a, 0x2b, 0xc2);
    }
    return {};
}

QColor ruleLabelText(RuleColor)
{
    // The rule colours are dark in the light scheme and bright in the dark one.
    return currentScheme == Scheme::dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(Qt::white);
}

QColor ruleCardBackground(RuleColor which)
{
    // As much of the colour over the plain card as the text on the card
    // allows: the card says "careful" without taking the contrast from what
    // it says.
    const QColor tint = ruleColor(which);
    // The plain card is translucent, so it is first flattened onto the window. The mixing and the
    // contrast check below both need an opaque colour.
    const QColor base = over(color(Color::cardBackground), color(Color::windowBackground));
    const auto mixed = [&](double amount) {
        const auto channel = [amount](int from, int to) {
            // A straight line from the card to the tint: in the dark scheme a red channel of 52
            // moving towards 255 by 0.22 becomes 52 + 203 * 0.22, rounded to 97.
            return int(std::lround(from + (to - from) * amount));
        };
        return QColor(channel(base.red(), tint.red()), channel(base.green(), tint.green()),
                      channel(base.blue(), tint.blue()));
    };
    const auto readable = [](const QColor &card) {
        // A text colour newly used on the card must be added here, or the search will not take it
        // into account.
        for (Color text : {Color::primary, Color::secondary, Color::orange, Color::accent}) {
            if (contrastRatio(color(text), card) < minimumTextContrast)
                return false;
        }
        return true;
    };
    // Starts at the strongest tint and weakens it by 0.02 a step, so the first readable mix is
    // also the most coloured. The lower bound ends the search in any case; the faintest tint is
    // then returned without a further check.
    double amount = 0.22;
    while (amount > 0.02 && !readable(mixed(amount)))
        amount -= 0.02;
    return mixed(amount);
}

CardColors ruleCard(RuleColor which)
{
    return {.background = ruleCardBackground(which), .border = ruleColor(which)};
}

void paintCard(QPainter &painter, const QRect &rect, qreal radius, const CardColors &colors)
{
    // Antialiasing and the pen stay set on the caller's painter afterwards; save and restore
    // around the call if more is drawn.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Inset by half a pixel so that the one-pixel edge falls inside rect and is not clipped.
    card.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(card, colors.background);
    // The edge comes after the fill, which would otherwise cover its inner half.
    painter.setPen(QPen(colors.border, 1));
    painter.drawPath(card);
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light. Near black the
        // curve is a straight line, hence the two branches.
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // Translucent text is judged as it appears, blended onto the background first. The
    // background's own alpha is ignored, so it has to be opaque.
    const double l1 = luminance(over(foreground, background));
    const double l2 = luminance(background);
    // The lighter one goes on top, so the ratio is at least 1. Black on white gives 1.05 / 0.05 =
    // 21, equal colours give 1.
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

void setForeground(QWidget *widget, const QColor &foreground)
{
    // Only the enabled groups: a disabled control keeps the palette's dimmed text.
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // Three roles, because labels, fields and buttons each take their text from a different
        // one.
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, foreground);
    }
    widget->setPalette(palette);
}

void style(QWidget *widget, TextStyle textStyle, Weight weight, Color foreground)
{
    widget->setFont(font(textStyle, weight));
    // The colour is resolved now and stored in the widget's palette; a later setScheme does not
    // reach it.
    setForeground(widget, color(foreground));
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget paints no background of its own, so without this the line would be
    // invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color(Color::separator));
    line->setPalette(palette);
    return line;
}

QPalette palette(Scheme scheme)
{
    const bool dark = scheme == Scheme::dark;
    // Hides Theme::color inside this function on purpose of the parameter: the namespace's
    // function would answer for the current scheme instead.
    const auto color = [scheme](Color which) { return colorIn(scheme, which); };
    const QColor window = color(Color::windowBackground);
    const QColor text = color(Color::primary);
    const QColor control = dark ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xfb, 0xfb, 0xfb);
    const QColor disabledText = dark ? QColor(255, 255, 255, 80) : QColor(0, 0, 0, 80);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, dark ? QColor(0x1e, 0x1e, 0x20) : QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase, control);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, color(Color::tertiary));
    palette.setColor(QPalette::Button, control);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, color(Color::red));
    palette.setColor(QPalette::Highlight, color(Color::accentFill));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, color(Color::accent));
    palette.setColor(QPalette::ToolTipBase, dark ? control : QColor(Qt::white));
    palette.setColor(QPalette::ToolTipText, text);
    // These roles shade bevels and edges. They are set for both schemes, as Qt's defaults would
    // not follow the window colour chosen above.
    if (dark) {
        palette.setColor(QPalette::Light, QColor(0x55, 0x55, 0x58));
        palette.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x4a));
        palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x32));
        palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    } else {
        palette.setColor(QPalette::Light, Qt::white);
        palette.setColor(QPalette::Midlight, QColor(0xf4, 0xf4, 0xf4));
        palette.setColor(QPalette::Mid, QColor(0xc4, 0xc4, 0xc4));
        palette.setColor(QPalette::Dark, QColor(0x9c, 0x9c, 0x9c));
    }
    palette.setColor(QPalette::Shadow, Qt::black);
    // Has to come after the calls above: setColor without a group writes all groups, so it would
    // overwrite the dimmed text.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

void applyAppearance(QWidget *root)
{
    // Children inherit this palette except for the roles they set themselves, so colours given
    // through setForeground survive.
    root->setPalette(palette(currentScheme));
    // Lets a root that is itself a child widget fill its background instead of showing its parent
    // through.
    root->setAutoFillBackground(true);
    AppearanceKeeper::adopt(root);
}

} // namespace Theme
