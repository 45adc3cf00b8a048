/*
 * Converts credential states to text and back; the reverse direction compares against the forward
 * mapping, so each spelling is written once.
 */
#include "Models/CredentialState.h"

#include <array>

namespace CredentialStates {

QString stringValue(CredentialState state)
{
    switch (state) {
    case CredentialState::unknown:
        return QStringLiteral("unknown");
    case CredentialState::ok:
        return QStringLiteral("ok");
    case CredentialState::needsSignIn:
        return QStringLiteral("needs_sign_in");
    case CredentialState::unreachable:
        return QStringLiteral("unreachable");
    case CredentialState::none:
        return QStringLiteral("none");
    }
    // Reaching this is undefined behaviour, so a number cast to the enum must be one of its
    // values.
    Q_UNREACHABLE();
    return QString();
}

std::optional<CredentialState> fromString(const QString &text)
{
    // A state left out of this array would still be written as text but read back as absent.
    constexpr std::array all{CredentialState::unknown, CredentialState::ok,
                             CredentialState::needsSignIn, CredentialState::unreachable,
                             CredentialState::none};
    for (CredentialState state : all) {
        if (stringValue(state) == text)
            return state;
    }
    return std::nullopt;
}

} // namespace CredentialStates
