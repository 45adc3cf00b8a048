#include "CLI/CredentialStateClassifier.h"

#include <QStringList>

namespace CredentialStateClassifier {

namespace {

bool containsAny(const QString &text, const QStringList &markers)
{
    for (const QString &marker : markers) {
        if (text.contains(marker, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// urllib3, requests and httplib2 words for a request that never reached an
// answer; gcloud wraps them in its refresh error.
const QStringList networkMarkers{
    QStringLiteral("Failed to resolve"),
    QStringLiteral("NameResolutionError"),
    QStringLiteral("Name or service not known"),
    QStringLiteral("Temporary failure in name resolution"),
    QStringLiteral("Max retries exceeded"),
    QStringLiteral("Connection refused"),
    QStringLiteral("Connection reset"),
    QStringLiteral("Connection aborted"),
    QStringLiteral("Network is unreachable"),
    QStringLiteral("No route to host"),
    QStringLiteral("ConnectTimeout"),
    QStringLiteral("ReadTimeout"),
    QStringLiteral("timed out"),
    QStringLiteral("Unable to find the server"),
    QStringLiteral("ServerNotFoundError"),
    QStringLiteral("TransportError"),
    QStringLiteral("SSLError"),
};

// Nothing to check: NoActiveAccountException, and the ADC lookup that found no file.
const QStringList absentMarkers{
    QStringLiteral("You do not currently have an active account selected"),
    QStringLiteral("Your default credentials were not found"),
    QStringLiteral("Could not automatically determine credentials"),
};

// A sign-in mends it: TokenRefreshReauthError ("There was a problem
// reauthenticating"), WebLoginRequiredReauthError ("to complete
// reauthentication"), google-auth's "Reauthentication is needed", the
// token endpoint's invalid_grant / invalid_rapt / rapt_required, and
// NoCredentialsForAccountException.
const QStringList signInMarkers{
    QStringLiteral("reauthenticat"),
    QStringLiteral("reauth is required"),
    QStringLiteral("invalid_grant"),
    QStringLiteral("invalid_rapt"),
    QStringLiteral("rapt_required"),
    QStringLiteral("Token has been expired or revoked"),
    QStringLiteral("does not have any valid credentials"),
    QStringLiteral("There was a problem refreshing"),
};

} // namespace

CredentialState classify(const std::expected<GCloudResult, AppError> &outcome)
{
    if (!outcome) {
        if (outcome.error().is<AppError::TimedOut>())
            return CredentialState::unreachable;
        return CredentialState::unknown;
    }
    if (outcome->isSuccess())
        return CredentialState::ok;
    const QString &message = outcome->stdErr;
    if (containsAny(message, networkMarkers))
        return CredentialState::unreachable;
    if (containsAny(message, absentMarkers))
        return CredentialState::none;
    if (containsAny(message, signInMarkers))
        return CredentialState::needsSignIn;
    return CredentialState::unknown;
}

CredentialCheck check(const std::expected<GCloudResult, AppError> &outcome,
                      const QDateTime &checkedAt)
{
    CredentialCheck result{.state = classify(outcome), .checkedAt = checkedAt};
    if (result.state == CredentialState::ok)
        return result;
    // The failure as the rest of Corvel words it; a run that failed leaves
    // its exit status and stderr, never its standard output.
    const AppError error =
        outcome ? AppError::commandFailed(outcome->exitCode, outcome->stdErr) : outcome.error();
    result.headline = error.headline();
    result.details = error.details();
    return result;
}

} // namespace CredentialStateClassifier
