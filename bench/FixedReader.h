/*
 * Answers every configuration query with a constant, except for the ADC state, which is chosen at
 * construction. No answer is an error and none changes between calls, so repeated reloads get the
 * same input.
 */
#pragma once

#include "CLI/GCloudConfigReading.h"

// One configuration ("default", a project and an account), one signed-in
// account, and the ADC state given: the popup's benchmarks read no files.
class FixedReader : public GCloudConfigReading {
public:
    explicit FixedReader(ADCState adcState = ADCState::empty) : m_adcState(std::move(adcState)) {}

    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override
    {
        // Must stay equal to the single entry of readAllConfigNames(), or the active configuration
        // would be missing from the list.
        return ActiveConfigName{{QStringLiteral("default"), ValueSource::configuration}, false};
    }
    std::expected<ConfigProperties, AppError> readConfigProperties(const QString &) const override
    {
        // The name is ignored, so any configuration gets these values. The account matches the one
        // in readAuthenticatedAccounts(), which keeps it signed in.
        return ConfigProperties{
            QStringLiteral("team-service-42"), QStringLiteral("dev@example.com"), {}, {}, {}};
    }
    std::expected<QStringList, AppError> readAllConfigNames() const override
    {
        return QStringList{"default"};
    }
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override
    {
        // An empty optional inside a successful result: no legacy properties, as distinct from a
        // failed read.
        return std::nullopt;
    }
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override
    {
        return ConfigProperties{};
    }
    ConfigProperties readEnvironmentProperties() const override { return {}; }
    std::expected<ADCState, AppError> readADCState() const override { return m_adcState; }
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override
    {
        return QStringList{"dev@example.com"};
    }
    QString configDirectory() const override { return QStringLiteral("/nonexistent"); }

private:
    ADCState m_adcState;
};
