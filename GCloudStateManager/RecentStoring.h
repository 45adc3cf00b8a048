#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The projects switched to most recently, newest first.
class RecentStoring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void recordUsage(const QString &projectId) = 0;
    virtual QStringList recentProjectIds() const = 0;

signals:
    void recentsChanged();
};
