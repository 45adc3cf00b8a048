#pragma once

#include "GCloudStateManager/FavoritesStoring.h"
#include "GCloudStateManager/ProjectCaching.h"
#include "GCloudStateManager/RecentStoring.h"
#include "GCloudStateManager/ServiceAccountStoring.h"
#include "GCloudStateManager/SettingsStoring.h"

#include <QHash>

// In-memory stand-ins for the four stores. They keep the real stores' rules
// (sets without repeats, the ten-entry recent list, one e-mail per project,
// the settings' defaults) and emit their change signals only on a real
// change, but persist nothing. `writes` counts the calls that the real store
// would write to the preferences (every change operation, also one that
// changes nothing, except an `add` that is refused).

class InMemoryFavoritesStore : public FavoritesStoring {
public:
    explicit InMemoryFavoritesStore(QSet<QString> pinned = {}) : m_pinned(std::move(pinned)) {}

    bool isPinned(const QString &projectId) const override { return m_pinned.contains(projectId); }
    void pin(const QString &projectId) override;
    void unpin(const QString &projectId) override;
    QSet<QString> allPinned() const override { return m_pinned; }

    int writes = 0;

private:
    QSet<QString> m_pinned;
};

// A project cache in memory; `failure` makes every save fail.
class InMemoryProjectCache : public ProjectCaching {
public:
    std::optional<Entry> load(const QString &account) const override
    {
        ++loads;
        if (!saved || saved->account != account)
            return std::nullopt;
        return saved;
    }
    std::expected<void, AppError> save(const Entry &entry) override
    {
        ++saves;
        if (failure)
            return std::unexpected(*failure);
        saved = entry;
        return {};
    }

    std::optional<Entry> saved;
    std::optional<AppError> failure;
    mutable int loads = 0;
    int saves = 0;
};

class InMemoryRecentStore : public RecentStoring {
public:
    static constexpr int capacity = 10;

    // Taken as given, like a stored list: not shortened, not deduplicated.
    explicit InMemoryRecentStore(QStringList recents = {}) : m_recents(std::move(recents)) {}

    void recordUsage(const QString &projectId) override;
    QStringList recentProjectIds() const override { return m_recents; }

    int writes = 0;

private:
    QStringList m_recents;
};

class InMemoryServiceAccountStore : public ServiceAccountStoring {
public:
    explicit InMemoryServiceAccountStore(QMap<QString, QList<ServiceAccount>> accounts = {})
        : m_accounts(std::move(accounts))
    {
    }

    QList<ServiceAccount> serviceAccounts(const QString &projectId) const override
    {
        return m_accounts.value(projectId);
    }
    void add(const ServiceAccount &account) override;
    void remove(const QString &email, const QString &projectId) override;
    QMap<QString, QList<ServiceAccount>> allAccounts() const override { return m_accounts; }

    int writes = 0;

private:
    QMap<QString, QList<ServiceAccount>> m_accounts;
};

// Starts with the defaults of a fresh preferences domain. Setters store the
// value unchanged (no clamping) and refuse a relative gcloud path, as the
// real store does.
class InMemorySettingsStore : public SettingsStoring {
public:
    bool launchAtLogin() const override { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value) override;
    MenubarDisplayFormat menubarDisplayFormat() const override { return m_displayFormat; }
    void setMenubarDisplayFormat(MenubarDisplayFormat value) override;
    std::optional<QString> gcloudPathOverride() const override { return m_gcloudPath; }
    std::expected<void, AppError>
    setGcloudPathOverride(const std::optional<QString> &value) override;
    qint64 refreshIntervalMinutes() const override { return m_refreshInterval; }
    void setRefreshIntervalMinutes(qint64 value) override;
    qint64 clipboardClearSeconds() const override { return m_clipboardClear; }
    void setClipboardClearSeconds(qint64 value) override;
    qint64 gcloudTimeLimitSeconds() const override { return m_timeLimit; }
    void setGcloudTimeLimitSeconds(qint64 value) override;
    qint64 credentialCheckMinutes() const override { return m_credentialCheck; }
    void setCredentialCheckMinutes(qint64 value) override;
    std::optional<QString> identityTokenAudience(const QString &projectId) const override
    {
        return m_audiences.contains(projectId) ? std::optional(m_audiences.value(projectId))
                                               : std::nullopt;
    }
    void setIdentityTokenAudience(const QString &projectId,
                                  const std::optional<QString> &audience) override;
    QString labelTemplate() const override { return m_labelTemplate; }
    void setLabelTemplate(const QString &value) override;
    QList<ContextRule> contextRules() const override { return m_contextRules; }
    void setContextRules(const QList<ContextRule> &rules) override;
    bool notifies(NotificationKind kind) const override { return !m_muted.contains(kind); }
    void setNotifies(NotificationKind kind, bool shown) override;

    int writes = 0;

private:
    bool m_launchAtLogin = false;
    MenubarDisplayFormat m_displayFormat = MenubarDisplayFormat::iconAndProject;
    std::optional<QString> m_gcloudPath;
    qint64 m_refreshInterval = 5;
    qint64 m_clipboardClear = 30;
    qint64 m_timeLimit = 60;
    qint64 m_credentialCheck = 60;
    QHash<QString, QString> m_audiences;
    QString m_labelTemplate = defaultLabelTemplate;
    QList<ContextRule> m_contextRules;
    QSet<NotificationKind> m_muted;
};
