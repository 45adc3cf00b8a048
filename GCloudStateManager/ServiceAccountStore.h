#pragma once

#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/ServiceAccountStoring.h"

// Saved service accounts per project, stored as one compact JSON document
// ({"<project id>": [<ServiceAccount>, ...], ...}) and rewritten after every
// change. Stored data that does not decode is ignored until the next change
// replaces it.
class ServiceAccountStore : public ServiceAccountStoring {
    Q_OBJECT
public:
    inline static const QString serviceAccountsKey = QStringLiteral("com.tarnwick.serviceaccounts");

    // The preferences are shared and must outlive the store.
    explicit ServiceAccountStore(Preferences &defaults, QObject *parent = nullptr);

    QList<ServiceAccount> serviceAccounts(const QString &projectId) const override;
    // Keeps the first entry of an e-mail in a project: a second one is ignored
    // and nothing is written.
    void add(const ServiceAccount &account) override;
    // Written also when nothing was removed; a project left empty disappears.
    void remove(const QString &email, const QString &projectId) override;
    QMap<QString, QList<ServiceAccount>> allAccounts() const override
    {
        return m_accountsByProject;
    }

    // The stored document, or none when it does not decode as a whole.
    static std::optional<QMap<QString, QList<ServiceAccount>>> decode(const QByteArray &json);
    static QByteArray encode(const QMap<QString, QList<ServiceAccount>> &accountsByProject);

private:
    void persist();

    Preferences &m_defaults;
    QMap<QString, QList<ServiceAccount>> m_accountsByProject;
};
