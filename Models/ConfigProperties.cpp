/*
 * Gives access to the five properties by enumerator, so callers can loop over them instead of
 * naming fields, and hashes them together.
 */
#include "Models/ConfigProperties.h"

#include "Models/HashCombine.h"

// Returns the field itself, not a copy: assigning through the reference changes this object.
std::optional<QString> &ConfigProperties::value(GCloudProperty property)
{
    switch (property) {
    case GCloudProperty::project:
        return project;
    case GCloudProperty::account:
        return account;
    case GCloudProperty::region:
        return region;
    case GCloudProperty::zone:
        return zone;
    case GCloudProperty::impersonateServiceAccount:
        return impersonateServiceAccount;
    }
    Q_UNREACHABLE();
    return project;
}

const std::optional<QString> &ConfigProperties::value(GCloudProperty property) const
{
    // Casting const away is harmless because the other overload only selects a field and writes
    // nothing; the result is const again.
    return const_cast<ConfigProperties *>(this)->value(property);
}

size_t qHash(const ConfigProperties &properties, size_t seed)
{
    seed = HashCombine::add(seed, properties.project);
    seed = HashCombine::add(seed, properties.account);
    seed = HashCombine::add(seed, properties.region);
    seed = HashCombine::add(seed, properties.zone);
    return HashCombine::add(seed, properties.impersonateServiceAccount);
}
