/*
 * Converts value sources to their text and back, with the parser comparing against stringValue()
 * so that the two directions agree.
 */
#include "Models/ValueSource.h"

#include <array>

namespace ValueSources {

QString stringValue(ValueSource source)
{
    switch (source) {
    case ValueSource::environment:
        return QStringLiteral("environment");
    case ValueSource::configuration:
        return QStringLiteral("configuration");
    case ValueSource::installation:
        return QStringLiteral("installation");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<ValueSource> fromString(const QString &text)
{
    // A source left out of this list would still have a text but could not be parsed back from it.
    constexpr std::array all{ValueSource::environment, ValueSource::configuration,
                             ValueSource::installation};
    for (ValueSource source : all) {
        if (stringValue(source) == text)
            return source;
    }
    return std::nullopt;
}

} // namespace ValueSources
