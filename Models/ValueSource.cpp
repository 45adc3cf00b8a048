/*
 * Turns the place a value was found into a fixed, untranslated word; the switch has no default, so
 * compilers can warn when an enumerator is added.
 */
#include "Models/ValueSource.h"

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

} // namespace ValueSources
