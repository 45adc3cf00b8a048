#pragma once

#include "Models/GCloudProperty.h"

#include <QString>

#include <optional>

// The properties of one configuration that the program shows and edits;
// absent means the property is not set in that configuration.
struct ConfigProperties {
    std::optional<QString> project;                   // core/project
    std::optional<QString> account;                   // core/account
    std::optional<QString> region;                    // compute/region
    std::optional<QString> zone;                      // compute/zone
    std::optional<QString> impersonateServiceAccount; // auth/impersonate_service_account

    std::optional<QString> &value(GCloudProperty property);
    const std::optional<QString> &value(GCloudProperty property) const;

    bool operator==(const ConfigProperties &) const = default;
};

size_t qHash(const ConfigProperties &properties, size_t seed = 0);
