/*
 * Gives each impersonation mode a fixed text and a translated label. Reading a text back tries the
 * modes in turn against the fixed form, so translation never affects it.
 */
#include "Models/ImpersonationMode.h"

#include <QCoreApplication>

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
    for (ImpersonationMode mode : allCases()) {
        if (stringValue(mode) == text)
            return mode;
    }
    return std::nullopt;
}

// The order is shared with allLabels(): position 1 is cliOnly here and "CLI Only" there, so change
// both together or a picker's index selects the wrong mode.
QList<ImpersonationMode> allCases()
{
    return {ImpersonationMode::adcOnly, ImpersonationMode::cliOnly, ImpersonationMode::both};
}

QStringList allLabels()
{
    // In the user's language; stringValue() is the same in every language.
    return {QCoreApplication::translate("ImpersonationMode", "ADC Only"),
            QCoreApplication::translate("ImpersonationMode", "CLI Only"),
            QCoreApplication::translate("ImpersonationMode", "Both")};
}

} // namespace ImpersonationModes
