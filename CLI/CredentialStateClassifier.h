#pragma once

#include "Models/AppError.h"
#include "Models/CredentialCheck.h"
#include "Models/GCloudResult.h"

#include <QDateTime>

#include <expected>

// Reads what `gcloud auth print-access-token` and `gcloud auth
// application-default print-access-token` answered as a credential state,
// from gcloud's own messages (googlecloudsdk/core/credentials and
// google-auth's reauth module). A network failure comes first: gcloud's
// message then also ends in "Please run: gcloud auth login", though signing
// in again would change nothing.
namespace CredentialStateClassifier {

CredentialState classify(const std::expected<GCloudResult, AppError> &outcome);

// The check as kept: the state, when, and gcloud's message for a failure.
// Standard output (the token) is not read.
CredentialCheck check(const std::expected<GCloudResult, AppError> &outcome,
                      const QDateTime &checkedAt);

} // namespace CredentialStateClassifier
