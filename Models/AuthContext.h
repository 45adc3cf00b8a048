#pragma once

#include "Models/ADCState.h"
#include "Models/Account.h"
#include "Models/Configuration.h"
#include "Models/Project.h"
#include "Models/ResolvedProperties.h"
#include "Models/ServiceAccount.h"
#include "Models/SourcedValue.h"

#include <QStringList>

#include <optional>

// The whole active gcloud context in one value. The CLI impersonates exactly
// when impersonatedServiceAccount is present.
struct AuthContext {
    std::optional<Project> activeProject;
    // Present only when the account has credentials in gcloud's database;
    // properties.account is the account gcloud is set to use either way.
    std::optional<Account> activeAccount;
    // Absent when the active name has no configuration file.
    std::optional<Configuration> activeConfiguration;
    std::optional<ServiceAccount> impersonatedServiceAccount;
    ADCState adcState;

    // The name of the configuration gcloud uses, and where that was decided
    // (CLOUDSDK_ACTIVE_CONFIG_NAME, else active_config); absent before the
    // first load.
    std::optional<SourcedValue> activeConfigurationName = std::nullopt;
    // The values the fields above were built from, each with its source.
    ResolvedProperties properties = {};

    bool operator==(const AuthContext &) const = default;

    // The environment variables that decide part of this context, in a fixed
    // order: gcloud in this environment uses them whatever its files say.
    QStringList environmentOverrides() const;

    // The state before the first load.
    static const AuthContext empty;

    // The variable gcloud takes the configuration's name from before active_config.
    static inline const QString activeConfigurationVariable =
        QStringLiteral("CLOUDSDK_ACTIVE_CONFIG_NAME");
};
