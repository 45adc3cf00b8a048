/*
 * Reaches a configuration's properties by enum key, through one shared lookup for reading and
 * writing, and hashes them.
 */
#include "Models/ConfigProperties.h"

#include "Models/HashCombine.h"

std::optional<QString> &ConfigProperties::value(GCloudProperty property)
{
    return GCloudProperties::member(*this, property);
}

const std::optional<QString> &ConfigProperties::value(GCloudProperty property) const
{
    return GCloudProperties::member(*this, property);
}

size_t qHash(const ConfigProperties &properties, size_t seed)
{
    // Each result seeds the next step, so the same text under another property gives another
    // chain.
    seed = HashCombine::add(seed, properties.project);
    seed = HashCombine::add(seed, properties.account);
    seed = HashCombine::add(seed, properties.region);
    seed = HashCombine::add(seed, properties.zone);
    return HashCombine::add(seed, properties.impersonateServiceAccount);
}
