#pragma once

#include <QString>

#include <optional>

// The kind of credentials in the ADC file; the string value is the file's "type".
enum class ADCType { userCredentials, serviceAccountKey, impersonatedServiceAccount, none };

namespace ADCTypes {
QString stringValue(ADCType type);
// Exact, case-sensitive match of the string value.
std::optional<ADCType> fromString(const QString &text);
} // namespace ADCTypes
