#pragma once

#include "CLI/GCloudConfigReading.h"

#include <optional>

// Reads gcloud's configuration directory afresh on every call: the active
// configuration's name, the configurations' property files, the ADC file and
// the credential database (opened read-only). Never writes anything.
class GCloudConfigReader final : public GCloudConfigReading {
public:
    // Without a directory: $CLOUDSDK_CONFIG as given, else ~/.config/gcloud.
    explicit GCloudConfigReader(const std::optional<QString> &configDirectory = std::nullopt);

    std::expected<QString, AppError> readActiveConfigName() const override;
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override;
    std::expected<QStringList, AppError> readAllConfigNames() const override;
    std::expected<ADCState, AppError> readADCState() const override;
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override;
    QString configDirectory() const override { return m_configDirectory; }

    static QString defaultConfigDirectory();

private:
    QString path(const QString &relative) const;

    QString m_configDirectory;
};
