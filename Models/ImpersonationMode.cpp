/*
 * Converts impersonation modes to labels and back; the parser and the label list both walk
 * allCases() and call stringValue(), so neither keeps a table of its own.
 */
#include "Models/ImpersonationMode.h"

namespace ImpersonationModes {

QString stringValue(ImpersonationMode mode)
{
    switch (mode) {
    case ImpersonationMode::adcOnly:
        return QStringLiteral("ADC Only");
    case ImpersonationMode::cliOnly:
        return QStringLiteral("CLI Only");
    case ImpersonationMode::both:
        return QStringLiteral("Both");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<ImpersonationMode> fromString(const QString &text)
{
    // The match is exact: "Both" gives both, while "both" or an empty text gives nullopt.
    for (ImpersonationMode mode : allCases()) {
        if (stringValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QList<ImpersonationMode> allCases()
{
    return {ImpersonationMode::adcOnly, ImpersonationMode::cliOnly, ImpersonationMode::both};
}

QStringList allLabels()
{
    QStringList labels;
    for (ImpersonationMode mode : allCases())
        labels.append(stringValue(mode));
    return labels;
}

} // namespace ImpersonationModes
