#pragma once

#include "CLI/GCloudConfigReading.h"

#include <QHash>
#include <QMap>

#include <optional>

// An in-memory gcloud configuration directory, installation and environment.
// Tests set the fields the way gcloud would have left its files (a scripted
// executor's side effect can change them, as a real gcloud run changes its
// files) and may make any read fail. It follows the real reader's rules for
// missing things:
// - no configurations at all reads as the one name "default" (no
//   "configurations" directory);
// - a configuration without an entry has all-absent properties;
// - names and accounts are returned in code-point order.
class FakeConfigReader : public GCloudConfigReading {
public:
    QString activeName = QStringLiteral("default");
    // Where the active name came from, and whether nothing named it.
    ValueSource activeNameSource = ValueSource::configuration;
    bool activeNameIsImplicit = false;
    QMap<QString, ConfigProperties> configurations;
    // The legacy "properties" file still waiting to be moved into "default".
    std::optional<ConfigProperties> legacyProperties;
    ConfigProperties installationProperties;
    // The CLOUDSDK_* variables that are set.
    ConfigProperties environmentProperties;
    ADCState adcState = ADCState::empty;
    QStringList authenticatedAccounts;
    QString directory = QStringLiteral("/fake/gcloud");

    // A set failure is returned by every later call of that operation.
    std::optional<AppError> activeNameFailure;
    std::optional<AppError> allNamesFailure;
    std::optional<AppError> installationFailure;
    std::optional<AppError> adcFailure;
    std::optional<AppError> accountsFailure;
    // readConfigProperties fails for the names listed here.
    QHash<QString, AppError> propertiesFailures;

    // How many read operations have been called so far (all kinds together).
    int readCount() const { return m_reads; }

    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override;
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override;
    std::expected<QStringList, AppError> readAllConfigNames() const override;
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override;
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override;
    ConfigProperties readEnvironmentProperties() const override;
    std::expected<ADCState, AppError> readADCState() const override;
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override;
    QString configDirectory() const override { return directory; }

    // Shorthand for the common case: the active configuration's properties,
    // created if needed.
    ConfigProperties &active() { return configurations[activeName]; }

private:
    mutable int m_reads = 0;
};
