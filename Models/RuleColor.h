#pragma once

#include <QList>
#include <QString>

#include <optional>

// The colour a context rule gives the status item's icon and the context
// card. A fixed set rather than any colour, so that each can be drawn to
// stand out on light and dark panels and under text in both of the popup's
// schemes. The string values are the stored form.
enum class RuleColor { red, orange, yellow, green, blue, purple };

namespace RuleColors {
QString stringValue(RuleColor color);
// Exact, case-sensitive match of the string value.
std::optional<RuleColor> fromString(const QString &text);
// What the user reads: "Red", "Orange", ...
QString label(RuleColor color);
QList<RuleColor> allCases();
} // namespace RuleColors
