#pragma once

#include "Models/ADCType.h"

#include <QString>

#include <optional>

// The state of the Application Default Credentials file.
struct ADCState {
    ADCType type = ADCType::none;
    std::optional<QString> quotaProject;
    // A key's client e-mail, or the impersonation target; absent for a person.
    std::optional<QString> clientEmail;
    // True when the file exists and was read as a JSON object.
    bool isValid = false;

    bool operator==(const ADCState &) const = default;

    // No file: type none, nothing set, not valid.
    static const ADCState empty;
};

size_t qHash(const ADCState &state, size_t seed = 0);
