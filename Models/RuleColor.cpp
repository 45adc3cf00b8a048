/*
 * Converts the rule colours to their stored text and back, and to a translated label. Reading goes
 * through allCases() and stringValue(), so the two directions cannot disagree on a spelling.
 */
#include "Models/RuleColor.h"

#include <QCoreApplication>

namespace RuleColors {

QString stringValue(RuleColor color)
{
    switch (color) {
    case RuleColor::red:
        return QStringLiteral("red");
    case RuleColor::orange:
        return QStringLiteral("orange");
    case RuleColor::yellow:
        return QStringLiteral("yellow");
    case RuleColor::green:
        return QStringLiteral("green");
    case RuleColor::blue:
        return QStringLiteral("blue");
    case RuleColor::purple:
        return QStringLiteral("purple");
    }
    Q_UNREACHABLE();
    return QString();
}

// An unknown text, an empty one or "Red" with a capital gives an absent result, not a default
// colour.
std::optional<RuleColor> fromString(const QString &text)
{
    for (RuleColor color : allCases()) {
        if (stringValue(color) == text)
            return color;
    }
    return std::nullopt;
}

QString label(RuleColor color)
{
    // The words are spelled out as literals in each call because Qt's lupdate collects
    // translatable text from the source.
    switch (color) {
    case RuleColor::red:
        return QCoreApplication::translate("RuleColor", "Red");
    case RuleColor::orange:
        return QCoreApplication::translate("RuleColor", "Orange");
    case RuleColor::yellow:
        return QCoreApplication::translate("RuleColor", "Yellow");
    case RuleColor::green:
        return QCoreApplication::translate("RuleColor", "Green");
    case RuleColor::blue:
        return QCoreApplication::translate("RuleColor", "Blue");
    case RuleColor::purple:
        return QCoreApplication::translate("RuleColor", "Purple");
    }
    Q_UNREACHABLE();
    return QString();
}

QList<RuleColor> allCases()
{
    // A colour missing here could not be read back by fromString(), even with its text defined
    // above.
    return {RuleColor::red,   RuleColor::orange, RuleColor::yellow,
            RuleColor::green, RuleColor::blue,   RuleColor::purple};
}

} // namespace RuleColors
