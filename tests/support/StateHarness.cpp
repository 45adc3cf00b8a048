/*
 * Turns pairs into the JSON text a test can hand to ScriptedExecutor::success() as gcloud's
 * output. Order and duplicates are kept, and an empty list gives an empty array, not empty text.
 */
#include "StateHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString projectListJson(const QList<std::pair<QString, QString>> &projects)
{
    QJsonArray array;
    // The pair ("p1", "One") becomes an object with projectId "p1" and name "One".
    for (const auto &[id, name] : projects)
        array.append(
            QJsonObject{{QStringLiteral("projectId"), id}, {QStringLiteral("name"), name}});
    return QString::fromUtf8(QJsonDocument(array).toJson());
}

QString serviceAccountListJson(const QList<std::pair<QString, QString>> &accounts)
{
    QJsonArray array;
    for (const auto &[email, displayName] : accounts)
        array.append(QJsonObject{{QStringLiteral("email"), email},
                                 {QStringLiteral("displayName"), displayName}});
    return QString::fromUtf8(QJsonDocument(array).toJson());
}
