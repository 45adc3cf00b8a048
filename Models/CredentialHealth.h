#pragma once

#include "Models/CredentialCheck.h"

#include <QString>

#include <optional>

// The last checks of the two sets of credentials a developer relies on:
// gcloud's own (its account, impersonating where it is set to) and the
// Application Default Credentials the client libraries use, with who they
// were checked for. A check made for another account or another ADC file
// says nothing about the ones in use now.
struct CredentialHealth {
    CredentialCheck cli = {};
    CredentialCheck adc = {};
    // The account gcloud used, the service account it impersonated and the
    // ADC file, at the time of the checks.
    std::optional<QString> account = std::nullopt;
    std::optional<QString> impersonatedServiceAccount = std::nullopt;
    std::optional<QString> adcPath = std::nullopt;

    bool operator==(const CredentialHealth &) const = default;

    bool needsSignIn() const
    {
        return cli.state == CredentialState::needsSignIn ||
               adc.state == CredentialState::needsSignIn;
    }
};
