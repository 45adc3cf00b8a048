#pragma once

#include "Models/CredentialState.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What one check of a set of credentials (gcloud's own, or the ADC) found.
// Never holds the token the check obtained: that is thrown away unread.
struct CredentialCheck {
    CredentialState state = CredentialState::unknown;
    // When the check ran; absent before the first.
    std::optional<QDateTime> checkedAt = std::nullopt;
    // gcloud's ERROR line, when the check failed: the first thing to read.
    std::optional<QString> headline = std::nullopt;
    // gcloud's whole message, for Details.
    std::optional<QString> details = std::nullopt;

    bool operator==(const CredentialCheck &) const = default;
};
