/*
 * Translates credential types to and from their strings; stringValue holds the only table, and
 * fromString searches it.
 */
#include "Models/ADCType.h"

#include <array>

namespace ADCTypes {

QString stringValue(ADCType type)
{
    switch (type) {
    case ADCType::userCredentials:
        return QStringLiteral("authorized_user");
    case ADCType::serviceAccountKey:
        return QStringLiteral("service_account");
    case ADCType::impersonatedServiceAccount:
        return QStringLiteral("impersonated_service_account");
    case ADCType::none:
        return QStringLiteral("none");
    }
    // The switch names every enumerator, so only a value cast from outside the enum could get
    // here.
    Q_UNREACHABLE();
    return QString();
}

std::optional<ADCType> fromString(const QString &text)
{
    // A new type must be added here as well, or its string is never recognised. The text "none"
    // gives ADCType::none, while an unknown text gives no value.
    constexpr std::array all{ADCType::userCredentials, ADCType::serviceAccountKey,
                             ADCType::impersonatedServiceAccount, ADCType::none};
    for (ADCType type : all) {
        if (stringValue(type) == text)
            return type;
    }
    return std::nullopt;
}

} // namespace ADCTypes
