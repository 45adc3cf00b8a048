#pragma once

#include <QString>

#include <optional>

// Whether credentials still give gcloud a fresh access token, as the last
// check found. "Signed in" in gcloud's own listing says nothing about it: a
// refresh token may have been revoked or need a reauthentication.
enum class CredentialState {
    // Not checked yet, or the check could not tell (gcloud missing, an answer
    // nobody expects).
    unknown,
    ok,
    // Reauthentication required, the refresh token revoked or expired
    // (invalid_grant, invalid_rapt), no credentials for the account in use.
    needsSignIn,
    // Google could not be reached (no network, no name resolution, a time
    // limit): nothing is known about the credentials themselves.
    unreachable,
    // There is nothing to check: no account in use, no ADC file.
    none,
};

namespace CredentialStates {
// The stored and printed forms: "unknown", "ok", "needs_sign_in", "unreachable", "none".
QString stringValue(CredentialState state);
std::optional<CredentialState> fromString(const QString &text);
} // namespace CredentialStates
