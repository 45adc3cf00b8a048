#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a service-account impersonation applies.
enum class ImpersonationMode { adcOnly, cliOnly, both };

namespace ImpersonationModes {
// Also the label shown in the mode pickers: "ADC Only", "CLI Only", "Both".
QString stringValue(ImpersonationMode mode);
std::optional<ImpersonationMode> fromString(const QString &text);
// In picker order: adcOnly, cliOnly, both.
QList<ImpersonationMode> allCases();
// The labels of allCases(), in the same order, for the mode pickers.
QStringList allLabels();
} // namespace ImpersonationModes
