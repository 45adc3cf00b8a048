/*
 * Converts a service account to and from JSON and hashes it over the fields that equality
 * compares.
 */
#include "Models/ServiceAccount.h"

#include "Models/HashCombine.h"

QJsonObject ServiceAccount::toJson() const
{
    QJsonObject object{{QStringLiteral("email"), email}, {QStringLiteral("projectId"), projectId}};
    if (displayName)
        object.insert(QStringLiteral("displayName"), *displayName);
    return object;
}

std::optional<ServiceAccount> ServiceAccount::fromJson(const QJsonObject &object)
{
    const QJsonValue email = object.value(u"email");
    const QJsonValue projectId = object.value(u"projectId");
    // A missing key reads as an undefined value, which isString() rejects as well, so one test
    // covers absence and a wrong type. An empty string passes.
    if (!email.isString() || !projectId.isString())
        return std::nullopt;

    // A displayName of another type is as good as missing: the record stays readable.
    const QJsonValue displayName = object.value(u"displayName");
    return ServiceAccount{email.toString(), projectId.toString(),
                          displayName.isString() ? std::optional(displayName.toString())
                                                 : std::nullopt};
}

size_t qHash(const ServiceAccount &account, size_t seed)
{
    seed = HashCombine::add(seed, account.email);
    seed = HashCombine::add(seed, account.projectId);
    // The presence flag makes an absent name and an empty one feed the hash differently, as
    // equality also tells them apart.
    return HashCombine::add(seed, account.displayName);
}
