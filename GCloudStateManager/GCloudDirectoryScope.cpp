#include "GCloudStateManager/GCloudDirectoryScope.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

using Role = GCloudDirectoryScope::Role;

// Every file gcloud keeps in its configuration directory, with what it feeds
// or, for what Corvel never reads, why gcloud writes it. A pattern is a path
// relative to the directory: a whole name, "name/" for a folder and all below
// it, or one "*" standing for any run of characters. The first match wins.
//
// The housekeeping rows were found by watching real gcloud runs (config list,
// config set, configurations create and activate, auth list, info, and
// network commands failing offline) with inotifywait and strace, and by
// gcloud's own list of paths (googlecloudsdk/core/config.py). A read-only
// command touches only these rows, and credentials.db, which gcloud opens for
// writing and chmods without changing it (the watcher ignores both).
struct Entry {
    const char *pattern;
    Role role;
    const char *reason;
};

constexpr std::array table{
    Entry{"active_config", Role::activeConfigName, nullptr},
    Entry{"configurations/config_*", Role::configuration, nullptr},
    Entry{"configurations", Role::allConfigurations, nullptr},
    Entry{"properties", Role::allConfigurations,
          nullptr}, // read for every configuration without a file of its own
    Entry{"credentials.db", Role::accounts, nullptr},
    Entry{"application_default_credentials.json", Role::adc, nullptr},

    Entry{"logs/", Role::notRead, "a log of every run, in a folder per day"},
    Entry{"config_sentinel", Role::notRead,
          "touched on every configuration change, beside the change itself (which shows in "
          "active_config or the configuration's file)"},
    Entry{"*-journal", Role::notRead,
          "SQLite's rollback journals; a transaction's outcome lands in the database file"},
    Entry{"access_tokens.db", Role::notRead,
          "cached access tokens, renewed by commands that call the network"},
    Entry{"*_configs.db", Role::notRead,
          "gcloud's own key-value cache (default_configs.db, and one per configuration), "
          "opened by most commands"},
    Entry{"gce", Role::notRead, "whether this machine is a Compute Engine instance, cached"},
    Entry{".last_survey_prompt.yaml", Role::notRead, "when gcloud last offered its survey"},
    Entry{".last_update_check.json", Role::notRead, "when gcloud last looked for an update"},
    Entry{".last_opt_in_prompt.yaml", Role::notRead,
          "when gcloud last asked about usage reporting"},
    Entry{".metricsUUID", Role::notRead, "the anonymous id of usage reporting"},
    Entry{".feature_flags_config.yaml", Role::notRead, "a cached copy of gcloud's feature flags"},
    Entry{".valid_ppk_sentinel", Role::notRead,
          "marks that the encoding of stored PuTTY keys was checked"},
    Entry{"cache/", Role::notRead, "completion and resource caches"},
    Entry{"kubernetes/", Role::notRead, "configuration written for kubectl"},
    Entry{"virtenv/", Role::notRead, "gcloud's own Python environment"},
    Entry{"legacy_credentials/", Role::notRead, "copies of the credentials for bq and gsutil"},
};

bool matches(QLatin1StringView pattern, const QString &relative)
{
    if (pattern.endsWith(u'/'))
        return relative.startsWith(pattern) || relative == pattern.chopped(1);
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return relative == pattern;
    const QLatin1StringView prefix = pattern.left(star);
    const QLatin1StringView suffix = pattern.mid(star + 1);
    return relative.size() >= prefix.size() + suffix.size() && relative.startsWith(prefix) &&
           relative.endsWith(suffix);
}

const Entry *entryFor(const QString &relative)
{
    for (const Entry &entry : table) {
        if (matches(QLatin1StringView(entry.pattern), relative))
            return &entry;
    }
    return nullptr;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

const QString configFilePrefix = QStringLiteral("configurations/config_");
const QString ownADCFile = QStringLiteral("application_default_credentials.json");

} // namespace

GCloudDirectoryScope::GCloudDirectoryScope(const QString &configDirectory,
                                           const std::optional<QString> &adcFile)
    : m_directory(cleanAbsolute(configDirectory)),
      m_configurations(m_directory + QStringLiteral("/configurations")),
      m_adcFile(cleanAbsolute(adcFile.value_or(m_directory + u'/' + ownADCFile)))
{
}

QStringList GCloudDirectoryScope::watchedDirectories() const
{
    QStringList directories{m_directory};
    const QString adcDirectory = QFileInfo(m_adcFile).absolutePath();
    if (adcDirectory != m_directory && adcDirectory != m_configurations)
        directories.append(adcDirectory);
    return directories;
}

bool GCloudDirectoryScope::entersDirectory(const QString &path) const
{
    return path == m_configurations;
}

bool GCloudDirectoryScope::counts(const QString &path) const
{
    return roleOf(path) != Role::notRead;
}

GCloudDirectoryScope::Role GCloudDirectoryScope::roleOf(const QString &path) const
{
    if (path == m_adcFile)
        return Role::adc;
    if (path == m_directory)
        return Role::allConfigurations; // its permissions decide whether anything is readable
    if (!path.startsWith(m_directory) || path.at(m_directory.size()) != u'/')
        return Role::notRead;
    const QString relative = path.mid(m_directory.size() + 1);
    const Entry *entry = entryFor(relative);
    if (!entry)
        return Role::notRead; // nothing Corvel reads has another name
    // gcloud's own ADC file is not read while another one is in use.
    if (entry->role == Role::adc)
        return Role::notRead;
    return entry->role;
}

std::optional<QString> GCloudDirectoryScope::housekeepingReason(const QString &relativePath)
{
    const Entry *entry = entryFor(relativePath);
    if (!entry || !entry->reason)
        return std::nullopt;
    return QString::fromUtf8(entry->reason);
}

ContextChanges GCloudDirectoryScope::contextChanges(const FileChanges &changes) const
{
    if (changes.everything)
        return ContextChanges::all();
    ContextChanges context;
    for (const QString &path : changes.paths) {
        switch (roleOf(path)) {
        case Role::activeConfigName:
            context.activeConfigName = true;
            break;
        case Role::configuration:
            context.configurations.insert(
                path.mid(m_directory.size() + 1 + configFilePrefix.size()));
            break;
        case Role::allConfigurations:
            return ContextChanges::all();
        case Role::accounts:
            context.accounts = true;
            break;
        case Role::adc:
            context.adc = true;
            break;
        case Role::notRead:
            break;
        }
    }
    return context;
}
