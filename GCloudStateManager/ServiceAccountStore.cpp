/*
 * Keeps the accounts in a map in memory and mirrors that map to the preferences as JSON. The
 * constructor fills it through decode, and from then on reads are answered from memory alone. add
 * and remove change the map first, then write the whole of it through encode, and signal last, so
 * a slot that reads the store finds the new state already handed to the preferences.
 */
#include "GCloudStateManager/ServiceAccountStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

ServiceAccountStore::ServiceAccountStore(Preferences &defaults, QObject *parent)
    : ServiceAccountStoring(parent), m_defaults(defaults)
{
    if (const auto stored = defaults.dataForKey(serviceAccountsKey)) {
        if (auto decoded = decode(*stored))
            m_accountsByProject = std::move(*decoded);
    }
}

std::optional<QMap<QString, QList<ServiceAccount>>>
ServiceAccountStore::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Bytes that are not JSON give a null document and fail here too, while {} passes and gives an
    // empty map.
    if (!document.isObject())
        return std::nullopt;
    QMap<QString, QList<ServiceAccount>> accountsByProject;
    const QJsonObject projects = document.object();
    for (auto project = projects.begin(); project != projects.end(); ++project) {
        if (!project.value().isArray())
            return std::nullopt;
        QList<ServiceAccount> accounts;
        for (const QJsonValue &element : project.value().toArray()) {
            const auto account =
                element.isObject() ? ServiceAccount::fromJson(element.toObject()) : std::nullopt;
            // One unreadable element discards the accounts of all projects, including those
            // decoded before it.
            if (!account)
                return std::nullopt;
            accounts.append(*account);
        }
        accountsByProject.insert(project.key(), accounts);
    }
    return accountsByProject;
}

QByteArray
ServiceAccountStore::encode(const QMap<QString, QList<ServiceAccount>> &accountsByProject)
{
    QJsonObject projects;
    for (auto project = accountsByProject.begin(); project != accountsByProject.end(); ++project) {
        QJsonArray accounts;
        for (const ServiceAccount &account : project.value())
            accounts.append(account.toJson());
        projects.insert(project.key(), accounts);
    }
    return QJsonDocument(projects).toJson(QJsonDocument::Compact);
}

QList<ServiceAccount> ServiceAccountStore::serviceAccounts(const QString &projectId) const
{
    return m_accountsByProject.value(projectId);
}

void ServiceAccountStore::add(const ServiceAccount &account)
{
    // operator[] creates an empty list for a new project. The early return below cannot leave such
    // a list behind, because a match needs at least one entry.
    QList<ServiceAccount> &accounts = m_accountsByProject[account.projectId];
    const bool saved =
        std::any_of(accounts.cbegin(), accounts.cend(),
                    [&](const ServiceAccount &s) { return s.email == account.email; });
    if (saved)
        return;
    accounts.append(account);
    persist();
    emit accountsChanged();
}

void ServiceAccountStore::remove(const QString &email, const QString &projectId)
{
    bool changed = false;
    const auto project = m_accountsByProject.find(projectId);
    if (project != m_accountsByProject.end()) {
        changed = project->removeIf([&](const ServiceAccount &s) { return s.email == email; }) > 0;
        // This also catches a list that was loaded empty: with {"p": []} stored, removing any
        // e-mail from p erases the entry and signals, although no account was removed.
        if (project->isEmpty()) {
            m_accountsByProject.erase(project);
            changed = true;
        }
    }
    persist();
    if (changed)
        emit accountsChanged();
}

void ServiceAccountStore::persist()
{
    m_defaults.setObject(serviceAccountsKey, encode(m_accountsByProject));
}

#include "moc_ServiceAccountStore.cpp"
// ServiceAccountStoring has no source file of its own: its meta-object is compiled here.
#include "moc_ServiceAccountStoring.cpp"
