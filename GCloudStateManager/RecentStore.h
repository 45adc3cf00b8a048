#pragma once

#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/RecentStoring.h"

// The ten projects switched to most recently, newest first, stored as one
// array of strings and rewritten on every recorded use.
class RecentStore : public RecentStoring {
    Q_OBJECT
public:
    inline static const QString recentsKey = QStringLiteral("com.tarnwick.recents");
    static constexpr qsizetype capacity = 10;

    // The preferences are shared and must outlive the store.
    explicit RecentStore(Preferences &defaults, QObject *parent = nullptr);

    void recordUsage(const QString &projectId) override;
    QStringList recentProjectIds() const override { return m_recents; }

private:
    Preferences &m_defaults;
    QStringList m_recents;
};
