#pragma once

#include "CLI/GCloudConfigReading.h"

#include <QHash>
#include <QMap>

#include <optional>

// An in-memory gcloud configuration directory. Tests set the fields the way
// gcloud would have left its files (a scripted executor's side effect can
// change them, as a real gcloud run changes its files) and may make any read
// fail. It follows the real reader's rules for missing things:
// - no configurations at all reads as the one name "default" (no
//   "configurations" directory);
// - a configuration without an entry falls back to `fallbackProperties` (the
//   "properties" file), else to all-absent properties;
// - accounts are returned sorted.
class FakeConfigReader : public GCloudConfigReading {
public:
    QString activeName = QStringLiteral("default");
    QMap<QString, ConfigProperties> configurations;
    std::optional<ConfigProperties> fallbackProperties;
    ADCState adcState = ADCState::empty;
    QStringList authenticatedAccounts;
    QString directory = QStringLiteral("/fake/gcloud");

    // A set failure is returned by every later call of that operation.
    std::optional<AppError> activeNameFailure;
    std::optional<AppError> allNamesFailure;
    std::optional<AppError> adcFailure;
    std::optional<AppError> accountsFailure;
    // readConfigProperties fails for the names listed here.
    QHash<QString, AppError> propertiesFailures;

    // How many read operations have been called so far (all kinds together).
    int readCount() const { return m_reads; }

    std::expected<QString, AppError> readActiveConfigName() const override;
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override;
    std::expected<QStringList, AppError> readAllConfigNames() const override;
    std::expected<ADCState, AppError> readADCState() const override;
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override;
    QString configDirectory() const override { return directory; }

    // Shorthand for the common case: the active configuration's properties,
    // created if needed.
    ConfigProperties &active() { return configurations[activeName]; }

private:
    mutable int m_reads = 0;
};
