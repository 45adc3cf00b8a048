/*
 * Lets callers pin, unpin and query project ids and hear of changes through a signal, leaving
 * storage to the implementation.
 */
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

// The pinned project ids.
class FavoritesStoring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isPinned(const QString &projectId) const = 0;
    virtual void pin(const QString &projectId) = 0;
    virtual void unpin(const QString &projectId) = 0;
    virtual QSet<QString> allPinned() const = 0;

signals:
    void pinnedIdsChanged();
};
