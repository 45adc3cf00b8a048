#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a service-account impersonation applies.
enum class ImpersonationMode { adcOnly, cliOnly, both };

namespace ImpersonationModes {
// "ADC Only", "CLI Only", "Both", in every language.
QString stringValue(ImpersonationMode mode);
std::optional<ImpersonationMode> fromString(const QString &text);
// In picker order: adcOnly, cliOnly, both.
QList<ImpersonationMode> allCases();
// The labels of allCases(), in the same order, for the mode pickers, in the
// user's language.
QStringList allLabels();
} // namespace ImpersonationModes
