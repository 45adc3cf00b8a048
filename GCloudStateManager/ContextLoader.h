#pragma once

#include "CLI/GCloudConfigReading.h"
#include "Models/Account.h"
#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/Configuration.h"
#include "Models/ConfigurationList.h"
#include "Models/Project.h"

#include <QList>

#include <optional>

// What one read of gcloud's files produced. The reads stop at the first
// failure: what was built before it is kept, the rest stays absent.
struct LoadedContext {
    std::optional<ConfigurationList> configurations;
    std::optional<QList<Account>> accounts;
    // Its properties carry the source of each value, its adcState the file in use.
    std::optional<AuthContext> context;
    std::optional<AppError> error;
};

// Builds the active context from gcloud's files and environment alone, in the
// order gcloud resolves it; runs no gcloud. Used by the state object on every
// refresh and by `corvel status`.
namespace ContextLoader {

// Every address Google gives a service account ends with this: user-managed
// ones in ".iam.gserviceaccount.com", Compute Engine's default in
// "developer.gserviceaccount.com", App Engine's in "appspot.gserviceaccount.com".
inline const QString serviceAccountEmailSuffix = QStringLiteral(".gserviceaccount.com");

// knownProjects supplies the full record of the active project when it is in
// the fetched list; otherwise the project is named by its id.
LoadedContext load(const GCloudConfigReading &reader, const QList<Project> &knownProjects);

// What gcloud uses right now and no more, for one-line answers: the active
// configuration's name and its file (or the legacy properties), the
// installation's properties and the environment, and the ADC file when
// readADC. The other configurations are neither listed nor read and the
// credential database is not opened, so it costs the same with ten
// configurations as with ten thousand. Only the context is set, and in it what
// needs those lists stays absent: activeConfiguration and activeAccount (the
// configured account is properties.account); adcState is ADCState::empty
// unless read.
LoadedContext loadActive(const GCloudConfigReading &reader, bool readADC);

} // namespace ContextLoader
