#pragma once

#include "Models/ADCType.h"
#include "Models/ValueSource.h"

#include <QString>

#include <optional>

// The state of the Application Default Credentials the client libraries use.
struct ADCState {
    ADCType type = ADCType::none;
    std::optional<QString> quotaProject = std::nullopt;
    // A key's client e-mail, or the impersonation target; absent for a person.
    std::optional<QString> clientEmail = std::nullopt;
    // True when the file exists and was read as a JSON object.
    bool isValid = false;
    // The credentials file in use: the one GOOGLE_APPLICATION_CREDENTIALS names
    // (the libraries use it, or fail, whether or not it exists), else gcloud's
    // well-known file when there is one. Absent when there is none.
    std::optional<QString> path = std::nullopt;
    // environment when GOOGLE_APPLICATION_CREDENTIALS chose the file.
    ValueSource source = ValueSource::configuration;

    bool operator==(const ADCState &) const = default;

    // No file: type none, nothing set, not valid.
    static const ADCState empty;

    // The variable the client libraries read before gcloud's well-known file.
    static inline const QString environmentVariable =
        QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS");
};

size_t qHash(const ADCState &state, size_t seed = 0);
