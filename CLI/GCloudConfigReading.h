#pragma once

#include "Models/ADCState.h"
#include "Models/AppError.h"
#include "Models/ConfigProperties.h"

#include <QString>
#include <QStringList>

#include <expected>

// Reads gcloud's configuration directory directly; never writes it.
class GCloudConfigReading {
public:
    virtual ~GCloudConfigReading() = default;

    virtual std::expected<QString, AppError> readActiveConfigName() const = 0;
    virtual std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const = 0;
    virtual std::expected<QStringList, AppError> readAllConfigNames() const = 0;
    virtual std::expected<ADCState, AppError> readADCState() const = 0;
    virtual std::expected<QStringList, AppError> readAuthenticatedAccounts() const = 0;
    virtual QString configDirectory() const = 0;
};
