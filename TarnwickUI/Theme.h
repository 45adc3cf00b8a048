#pragma once

#include "Models/RuleColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QWidget;

// The popup's look in one place: the named text styles and colours the views
// ask for, in a light and a dark scheme. The application shell picks the
// scheme the desktop prefers; every text colour meets 4.5:1 against the
// backgrounds it is drawn on, and every control's outline 3:1.
namespace Theme {

enum class Scheme { light, dark };
// Views built afterwards take the new scheme; the shell rebuilds the popup.
void setScheme(Scheme scheme);

enum class TextStyle { body, callout, caption };
enum class Weight { regular, medium, semibold };

enum class Color {
    primary,        // ordinary text
    secondary,      // dimmed text and symbols
    tertiary,       // faint captions
    quaternaryFill, // the faintest fill, behind the search field
    windowBackground,
    cardBackground, // the translucent material of the context card
    separator,      // divider lines
    controlBorder,  // the outline of fields, check boxes and buttons
    accent,         // links, borderless buttons and focus rings
    accentFill,     // the fill of the default button, under white text
    red,
    green,
    orange,
    yellow,
};

QFont font(TextStyle style, Weight weight = Weight::regular);
int pixelSize(TextStyle style);
// The side of a symbol drawn beside text of a style: a little larger than
// the text, as the symbols' drawings keep a margin inside their square.
int symbolSize(TextStyle style);

QColor color(Color color);
// The colour at the given opacity (0 to 1), for tinted backgrounds.
QColor color(Color color, qreal opacity);

// Gives a widget one of the named text styles and a foreground colour.
void style(QWidget *widget, TextStyle textStyle, Weight weight, Color foreground);
void setForeground(QWidget *widget, const QColor &foreground);

// A one-pixel horizontal divider line in the separator colour.
QWidget *divider(QWidget *parent);

// WCAG's contrast ratio of a colour drawn over an opaque background, and
// what text needs at least.
double contrastRatio(const QColor &foreground, const QColor &background);
inline constexpr double minimumTextContrast = 4.5;

// A context rule's colour in the scheme, for marks, swatches and the fill
// of its label: 3:1 on the window and on its tinted card.
QColor ruleColor(RuleColor color);
// Text on a fill of the rule's colour, 4.5:1 on it.
QColor ruleLabelText(RuleColor color);
// The context card's background while a rule applies: the card tinted with
// the rule's colour, opaque, with the card's text of every colour (primary,
// secondary, orange, the accent of its button) readable on it (4.5:1).
QColor ruleCardBackground(RuleColor color);

// A card's fill and its one-pixel edge.
struct CardColors {
    QColor background;
    QColor border;
};
// A card while a rule applies: its background above, edged in the rule's
// colour. The background is searched for: take it once per rule, not per paint.
CardColors ruleCard(RuleColor color);
// Fills and edges a card with rounded corners just inside rect.
void paintCard(QPainter &painter, const QRect &rect, qreal radius, const CardColors &colors);

// The palette of the scheme, for the Fusion style.
QPalette palette(Scheme scheme);

// The Fusion style (with outlines the scheme can see) and the scheme's
// palette on root and on every widget that is ever added below it, so the
// popup looks the same on every desktop.
void applyAppearance(QWidget *root);

} // namespace Theme
