/*
 * Equal projects share an id, so hashing only that agrees with equality.
 */
#include "Models/Project.h"

#include "Models/HashCombine.h"

size_t qHash(const Project &project, size_t seed)
{
    return HashCombine::add(seed, project.id);
}
