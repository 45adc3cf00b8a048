/*
 * Hashes a configuration by chaining one seed through the same three fields that equality
 * compares.
 */
#include "Models/Configuration.h"

#include "Models/HashCombine.h"

size_t qHash(const Configuration &configuration, size_t seed)
{
    seed = HashCombine::add(seed, configuration.name);
    seed = HashCombine::add(seed, configuration.isActive);
    return qHash(configuration.properties, seed);
}
