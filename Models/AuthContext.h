#pragma once

#include "Models/ADCState.h"
#include "Models/Account.h"
#include "Models/Configuration.h"
#include "Models/Project.h"
#include "Models/ServiceAccount.h"

#include <optional>

// The whole active gcloud context in one value. The CLI impersonates exactly
// when impersonatedServiceAccount is present.
struct AuthContext {
    std::optional<Project> activeProject;
    std::optional<Account> activeAccount;
    std::optional<Configuration> activeConfiguration;
    std::optional<ServiceAccount> impersonatedServiceAccount;
    ADCState adcState;

    bool operator==(const AuthContext &) const = default;

    // The state before the first load.
    static const AuthContext empty;
};
