/*
 * Interface for reading and changing the saved accounts, with one signal for every kind of change.
 */
#pragma once

#include "Models/ServiceAccount.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Service accounts the user saved for quick impersonation, per project.
class ServiceAccountStoring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ServiceAccount> serviceAccounts(const QString &projectId) const = 0;
    virtual void add(const ServiceAccount &account) = 0;
    virtual void remove(const QString &email, const QString &projectId) = 0;
    virtual QMap<QString, QList<ServiceAccount>> allAccounts() const = 0;

signals:
    // Carries neither project nor account, so a receiver has to read the lists again.
    void accountsChanged();
};
