#pragma once

#include "GCloudStateManager/ContextChanges.h"
#include "GCloudStateManager/FileChanges.h"
#include "GCloudStateManager/WatchScope.h"

#include <QStringList>

#include <optional>

// What the watcher looks at in gcloud's configuration directory: the files the
// context is read from, and nothing of what gcloud writes for itself on every
// run (its logs, caches, prompts and journals; see the table in the source),
// so that only a change to what Corvel reads causes a refresh.
class GCloudDirectoryScope : public WatchScope {
public:
    // What a file feeds, for the files below gcloud's directory.
    enum class Role {
        activeConfigName,
        configuration,     // configurations/config_<name>
        allConfigurations, // the configurations directory, the legacy properties file
        accounts,
        adc,
        notRead,
    };

    // adcFile: where the ADC file is read from; absent means gcloud's own
    // (application_default_credentials.json in the directory).
    explicit GCloudDirectoryScope(const QString &configDirectory,
                                  const std::optional<QString> &adcFile = std::nullopt);

    // The directories to hand to the watcher: gcloud's, and the ADC file's
    // when it lies elsewhere.
    QStringList watchedDirectories() const;

    bool entersDirectory(const QString &path) const override;
    bool counts(const QString &path) const override;

    Role roleOf(const QString &path) const;
    // Why gcloud writes a file that Corvel does not read, for a path relative
    // to gcloud's directory; nothing when the file is read or unknown.
    static std::optional<QString> housekeepingReason(const QString &relativePath);

    // What a refresh must read again after these changes.
    ContextChanges contextChanges(const FileChanges &changes) const;

private:
    QString m_directory;
    QString m_configurations;
    QString m_adcFile;
};
