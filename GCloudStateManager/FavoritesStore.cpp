#include "GCloudStateManager/FavoritesStore.h"

FavoritesStore::FavoritesStore(Preferences &defaults, QObject *parent)
    : FavoritesStoring(parent), m_defaults(defaults)
{
    // Repeats in a stored array collapse here and vanish at the next write.
    const QStringList stored = defaults.stringArrayForKey(favoritesKey).value_or(QStringList());
    m_pinnedIds = QSet<QString>(stored.cbegin(), stored.cend());
}

bool FavoritesStore::isPinned(const QString &projectId) const
{
    return m_pinnedIds.contains(projectId);
}

void FavoritesStore::pin(const QString &projectId)
{
    const bool added = !m_pinnedIds.contains(projectId);
    m_pinnedIds.insert(projectId);
    persist();
    if (added)
        emit pinnedIdsChanged();
}

void FavoritesStore::unpin(const QString &projectId)
{
    const bool removed = m_pinnedIds.remove(projectId);
    persist();
    if (removed)
        emit pinnedIdsChanged();
}

void FavoritesStore::persist()
{
    // Sorted, so the stored array does not depend on the set's hash order.
    QStringList ids(m_pinnedIds.cbegin(), m_pinnedIds.cend());
    ids.sort();
    m_defaults.setObject(favoritesKey, ids);
}

#include "moc_FavoritesStore.cpp"
// FavoritesStoring has no source file of its own: its meta-object is compiled here.
#include "moc_FavoritesStoring.cpp"
