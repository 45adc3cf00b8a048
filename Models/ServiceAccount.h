#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A service account saved for a project, discovered by listing, or being
// impersonated.
struct ServiceAccount {
    QString email;
    QString projectId;
    std::optional<QString> displayName;

    const QString &id() const { return email; }
    bool operator==(const ServiceAccount &) const = default;

    // {"email", "projectId", "displayName" only when present}.
    QJsonObject toJson() const;
    // Fails when "email" or "projectId" is missing or not a string; a null or
    // missing "displayName" reads as absent.
    static std::optional<ServiceAccount> fromJson(const QJsonObject &object);
};

size_t qHash(const ServiceAccount &account, size_t seed = 0);
