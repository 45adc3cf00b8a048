#pragma once

#include "GCloudStateManager/FavoritesStoring.h"
#include "GCloudStateManager/Preferences.h"

// The pinned project ids, stored as one sorted array of strings and rewritten
// on every pin and unpin, also when nothing changed.
class FavoritesStore : public FavoritesStoring {
    Q_OBJECT
public:
    inline static const QString favoritesKey = QStringLiteral("com.tarnwick.favorites");

    // The preferences are shared and must outlive the store.
    explicit FavoritesStore(Preferences &defaults, QObject *parent = nullptr);

    bool isPinned(const QString &projectId) const override;
    void pin(const QString &projectId) override;
    void unpin(const QString &projectId) override;
    QSet<QString> allPinned() const override { return m_pinnedIds; }

private:
    void persist();

    Preferences &m_defaults;
    QSet<QString> m_pinnedIds;
};
