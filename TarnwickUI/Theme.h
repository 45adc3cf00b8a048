#pragma once

#include "Models/RuleColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The popup's look in one place: the named text styles and colours the views
// ask for, and the dark appearance it keeps whatever the desktop theme is.
namespace Theme {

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
    accent,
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

// A context rule's colour for text, marks and swatches on the popup's background.
QColor ruleColor(RuleColor color);
// The context card's background while a rule applies: the card tinted with
// the rule's colour, opaque, with text of every colour of the scheme
// readable on it (4.5:1).
QColor ruleCardBackground(RuleColor color);

QPalette darkPalette();

// The Fusion style and the dark palette on root and on every widget that is
// ever added below it, so the popup looks the same on every desktop.
void applyDarkAppearance(QWidget *root);

} // namespace Theme
