/*
 * Applies changes to the in-memory stores and signals them. The new state is in place before a
 * signal goes out, so a slot that reads the store back sees it. Apart from notifications and
 * audiences, the settings setters share one shape: std::exchange stores the new value and returns
 * the old one, and comparing the two decides whether to signal.
 */
#include "FakeStores.h"

void InMemoryFavoritesStore::pin(const QString &projectId)
{
    ++writes;
    if (m_pinned.contains(projectId))
        return;
    m_pinned.insert(projectId);
    emit pinnedIdsChanged();
}

void InMemoryFavoritesStore::unpin(const QString &projectId)
{
    ++writes;
    if (m_pinned.remove(projectId))
        emit pinnedIdsChanged();
}

void InMemoryRecentStore::recordUsage(const QString &projectId)
{
    ++writes;
    // Built aside and compared: with [a, b], recording b gives [b, a] and a signal, while
    // recording a gives the same list and none.
    QStringList updated = m_recents;
    updated.removeAll(projectId);
    updated.prepend(projectId);
    if (updated.size() > capacity)
        updated.resize(capacity);
    if (updated != m_recents) {
        m_recents = updated;
        emit recentsChanged();
    }
}

void InMemoryServiceAccountStore::add(const ServiceAccount &account)
{
    // Repeats are looked for within one project only; the same e-mail may be saved under another.
    QList<ServiceAccount> &list = m_accounts[account.projectId];
    for (const ServiceAccount &saved : list) {
        if (saved.email == account.email)
            return;
    }
    list.append(account);
    ++writes;
    emit accountsChanged();
}

void InMemoryServiceAccountStore::remove(const QString &email, const QString &projectId)
{
    ++writes;
    const auto found = m_accounts.find(projectId);
    if (found == m_accounts.end())
        return;
    const qsizetype removed =
        found->removeIf([&](const ServiceAccount &a) { return a.email == email; });
    // A project without accounts keeps no key in allAccounts(). Erasing ends the iterator's life,
    // so the count is taken first.
    if (found->isEmpty())
        m_accounts.erase(found);
    if (removed > 0)
        emit accountsChanged();
}

void InMemorySettingsStore::setLaunchAtLogin(bool value)
{
    ++writes;
    if (std::exchange(m_launchAtLogin, value) != value)
        emit launchAtLoginChanged();
}

void InMemorySettingsStore::setMenubarDisplayFormat(MenubarDisplayFormat value)
{
    ++writes;
    if (std::exchange(m_displayFormat, value) != value)
        emit menubarDisplayFormatChanged();
}

std::expected<void, AppError>
InMemorySettingsStore::setGcloudPathOverride(const std::optional<QString> &value)
{
    // A refused path returns here, before the count, the stored value and the signal are touched.
    if (const std::expected<void, AppError> usable = checkGcloudPath(value); !usable)
        return usable;
    ++writes;
    if (std::exchange(m_gcloudPath, value) != value)
        emit gcloudPathOverrideChanged();
    return {};
}

void InMemorySettingsStore::setRefreshIntervalMinutes(qint64 value)
{
    ++writes;
    if (std::exchange(m_refreshInterval, value) != value)
        emit refreshIntervalMinutesChanged();
}

void InMemorySettingsStore::setClipboardClearSeconds(qint64 value)
{
    ++writes;
    if (std::exchange(m_clipboardClear, value) != value)
        emit clipboardClearSecondsChanged();
}

void InMemorySettingsStore::setGcloudTimeLimitSeconds(qint64 value)
{
    ++writes;
    if (std::exchange(m_timeLimit, value) != value)
        emit gcloudTimeLimitSecondsChanged();
}

void InMemorySettingsStore::setLabelTemplate(const QString &value)
{
    ++writes;
    if (std::exchange(m_labelTemplate, value) != value)
        emit labelTemplateChanged();
}

void InMemorySettingsStore::setContextRules(const QList<ContextRule> &rules)
{
    ++writes;
    if (std::exchange(m_contextRules, rules) != rules)
        emit contextRulesChanged();
}

void InMemorySettingsStore::setNotifies(NotificationKind kind, bool shown)
{
    ++writes;
    // m_muted holds the kinds switched off, so asking to show a muted kind, or to hide one that is
    // not muted, is a change. This must be worked out before the set is updated.
    const bool changed = shown == m_muted.contains(kind);
    if (shown)
        m_muted.remove(kind);
    else
        m_muted.insert(kind);
    if (changed)
        emit notificationsChanged();
}

void InMemorySettingsStore::setCredentialCheckMinutes(qint64 value)
{
    ++writes;
    if (std::exchange(m_credentialCheck, value) != value)
        emit credentialCheckMinutesChanged();
}

void InMemorySettingsStore::setIdentityTokenAudience(const QString &projectId,
                                                     const std::optional<QString> &audience)
{
    ++writes;
    // An empty audience is the same as none: the entry goes, and identityTokenAudience() returns
    // nullopt. No signal is emitted either way.
    if (audience && !audience->isEmpty())
        m_audiences.insert(projectId, *audience);
    else
        m_audiences.remove(projectId);
}
