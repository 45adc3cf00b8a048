#pragma once

#include "CLI/GCloudConfigReading.h"

#include <QProcessEnvironment>

#include <optional>

// Reads gcloud's configuration directory afresh on every call: the active
// configuration's name, the configurations' property files, the ADC file and
// the credential database (opened read-only), and the installation's
// properties file. Never writes anything. Files that are not regular files,
// or larger than a sane limit, are refused at once with an error naming them.
class GCloudConfigReader final : public GCloudConfigReading {
public:
    struct Setup {
        // Absent: $CLOUDSDK_CONFIG as given when it is set and not empty,
        // else ~/.config/gcloud, as gcloud chooses it.
        std::optional<QString> configDirectory = std::nullopt;
        // The environment gcloud would run in, read for its CLOUDSDK_* and
        // GOOGLE_APPLICATION_CREDENTIALS variables (and HOME and PATH).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The gcloud whose installation's properties apply; absent (or not an
        // executable): the first gcloud on the environment's PATH. Looked up
        // once, when the reader is made.
        std::optional<QString> gcloudPath = std::nullopt;
    };

    // The process's own environment, the directory as gcloud chooses it.
    GCloudConfigReader() : GCloudConfigReader(Setup{}) {}
    explicit GCloudConfigReader(const QString &configDirectory)
        : GCloudConfigReader(Setup{.configDirectory = configDirectory})
    {
    }
    explicit GCloudConfigReader(Setup setup);

    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override;
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override;
    std::expected<QStringList, AppError> readAllConfigNames() const override;
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override;
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override;
    ConfigProperties readEnvironmentProperties() const override;
    std::expected<ADCState, AppError> readADCState() const override;
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override;
    QString configDirectory() const override { return m_configDirectory; }
    // The installation's properties file readInstallationProperties() reads,
    // absent when no gcloud was found.
    std::optional<QString> installationPropertiesFile() const { return m_installationProperties; }
    // The ADC file readADCState() reads: the one GOOGLE_APPLICATION_CREDENTIALS
    // names (an empty value counts as unset, as most client libraries treat
    // it), else gcloud's own.
    QString adcFileInUse() const;

    // gcloud's choice in this environment: $CLOUDSDK_CONFIG unless it is
    // empty, else ~/.config/gcloud under $HOME.
    static QString defaultConfigDirectory(
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // A credential database holds a few KB per account.
    static constexpr qint64 credentialDatabaseLimit = 64 * 1024 * 1024;

private:
    QString path(const QString &relative) const;
    static std::optional<QString> findInstallationProperties(const Setup &setup);

    QString m_configDirectory;
    // The installation's properties file, absent when no gcloud was found.
    std::optional<QString> m_installationProperties;
    QProcessEnvironment m_environment;
};
