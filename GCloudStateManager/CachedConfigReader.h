#pragma once

#include "CLI/GCloudConfigReading.h"
#include "GCloudStateManager/ContextChanges.h"

#include <QHash>
#include <QSet>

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
    // The list kept is the one the state shares, so each configuration is
    // held once; after a change only the named files are read again.
    std::expected<ConfigurationList, AppError> readAllConfigurations() const override;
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
    // Every configuration's own file as last read, in the directory's order.
    mutable std::optional<ConfigurationList> m_configurations;
    // Configurations whose file changed since m_configurations was read; the
    // list of names may have changed with them.
    mutable QSet<QString> m_changed;
    // The names read for a list not made yet (a file in it failed).
    mutable std::optional<QStringList> m_names;
    // Files read on their own since: changed ones (the active one is read
    // first) and names outside the list.
    mutable QHash<QString, ConfigProperties> m_reread;
    mutable std::optional<std::optional<ConfigProperties>> m_legacy;
    mutable std::optional<ConfigProperties> m_installation;
    mutable std::optional<ConfigProperties> m_environment;
    mutable std::optional<ADCState> m_adc;
    mutable std::optional<QStringList> m_accounts;
};
