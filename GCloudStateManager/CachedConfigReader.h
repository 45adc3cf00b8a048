#pragma once

#include "CLI/GCloudConfigReading.h"
#include "GCloudStateManager/ContextChanges.h"

#include <QHash>

#include <optional>

// A GCloudConfigReading that keeps what another reader read until it is told
// which of gcloud's files changed. A refresh after a change notification then
// reads only those files again and builds the context from the rest as it
// was, which gives the same context as reading everything: ContextLoader does
// the building either way. A failed read is not kept; it is tried again.
class CachedConfigReader : public GCloudConfigReading {
public:
    // The reader must outlive this one.
    explicit CachedConfigReader(const GCloudConfigReading &reader);

    // Forgets what the changes touch; ContextChanges::all() forgets everything.
    void forget(const ContextChanges &changes);

    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override;
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override;
    std::expected<QStringList, AppError> readAllConfigNames() const override;
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override;
    // Neither the installation's file nor the environment is watched: they
    // are read again on every full read (each reload()).
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override;
    ConfigProperties readEnvironmentProperties() const override;
    std::expected<ADCState, AppError> readADCState() const override;
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override;
    QString configDirectory() const override { return m_reader.configDirectory(); }

private:
    const GCloudConfigReading &m_reader;
    mutable std::optional<ActiveConfigName> m_activeName;
    mutable std::optional<QStringList> m_names;
    mutable QHash<QString, ConfigProperties> m_properties;
    mutable std::optional<std::optional<ConfigProperties>> m_legacy;
    mutable std::optional<ConfigProperties> m_installation;
    mutable std::optional<ConfigProperties> m_environment;
    mutable std::optional<ADCState> m_adc;
    mutable std::optional<QStringList> m_accounts;
};
