#pragma once

#include "CLI/ActiveConfigName.h"
#include "Models/ADCState.h"
#include "Models/AppError.h"
#include "Models/ConfigProperties.h"
#include "Models/ConfigurationList.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Reads gcloud's configuration directory, its installation's properties and
// the environment gcloud would run in; never writes anything. Each operation
// reads one source; ContextLoader puts them together in gcloud's order.
class GCloudConfigReading {
public:
    virtual ~GCloudConfigReading() = default;

    // $CLOUDSDK_ACTIVE_CONFIG_NAME, else the name in active_config, else "default".
    virtual std::expected<ActiveConfigName, AppError> readActiveConfigName() const = 0;
    // What the configuration's own file sets; nothing when it has no file.
    virtual std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const = 0;
    // Sorted by code point.
    virtual std::expected<QStringList, AppError> readAllConfigNames() const = 0;
    // Every configuration's own file, in the order of readAllConfigNames(),
    // none marked active; the first failure stops it. A reader that keeps
    // what it read answers from that.
    virtual std::expected<ConfigurationList, AppError> readAllConfigurations() const
    {
        const auto names = readAllConfigNames();
        if (!names)
            return std::unexpected(names.error());
        ConfigurationList configurations;
        configurations.reserve(names->size());
        for (const QString &name : *names) {
            const auto properties = readConfigProperties(name);
            if (!properties)
                return std::unexpected(properties.error());
            configurations.append(name, false, *properties);
        }
        configurations.squeeze();
        return configurations;
    }
    // The configuration directory's "properties" file from before named
    // configurations, while gcloud has not moved it into "default" yet.
    virtual std::expected<std::optional<ConfigProperties>, AppError>
    readLegacyProperties() const = 0;
    // The installation-wide properties file of the gcloud in use.
    virtual std::expected<ConfigProperties, AppError> readInstallationProperties() const = 0;
    // The CLOUDSDK_<SECTION>_<KEY> variables that are set, empty ones included.
    virtual ConfigProperties readEnvironmentProperties() const = 0;
    // The credentials file GOOGLE_APPLICATION_CREDENTIALS names, else the well-known one.
    virtual std::expected<ADCState, AppError> readADCState() const = 0;
    // Sorted by code point.
    virtual std::expected<QStringList, AppError> readAuthenticatedAccounts() const = 0;
    virtual QString configDirectory() const = 0;
};
