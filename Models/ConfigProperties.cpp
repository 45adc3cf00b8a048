#include "Models/ConfigProperties.h"

#include "Models/HashCombine.h"

size_t qHash(const ConfigProperties &properties, size_t seed)
{
    seed = HashCombine::add(seed, properties.project);
    seed = HashCombine::add(seed, properties.account);
    seed = HashCombine::add(seed, properties.region);
    seed = HashCombine::add(seed, properties.zone);
    return HashCombine::add(seed, properties.impersonateServiceAccount);
}
