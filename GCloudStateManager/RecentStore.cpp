#include "GCloudStateManager/RecentStore.h"

RecentStore::RecentStore(Preferences &defaults, QObject *parent)
    : RecentStoring(parent), m_defaults(defaults),
      // Taken as stored: a longer or repetitive list is put right by the next use.
      m_recents(defaults.stringArrayForKey(recentsKey).value_or(QStringList()))
{
}

void RecentStore::recordUsage(const QString &projectId)
{
    const QStringList before = m_recents;
    m_recents.removeAll(projectId);
    m_recents.prepend(projectId);
    if (m_recents.size() > capacity)
        m_recents.resize(capacity);
    m_defaults.setObject(recentsKey, m_recents);
    if (m_recents != before)
        emit recentsChanged();
}

#include "moc_RecentStore.cpp"
// RecentStoring has no source file of its own: its meta-object is compiled here.
#include "moc_RecentStoring.cpp"
