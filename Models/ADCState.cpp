/*
 * Defines the empty state and a hash built from the same six fields that equality compares, so
 * equal states hash alike.
 */
#include "Models/ADCState.h"

#include "Models/HashCombine.h"

const ADCState ADCState::empty{};

size_t qHash(const ADCState &state, size_t seed)
{
    // The enums are hashed through their string values, not their numbers.
    seed = HashCombine::add(seed, ADCTypes::stringValue(state.type));
    seed = HashCombine::add(seed, state.quotaProject);
    seed = HashCombine::add(seed, state.clientEmail);
    seed = HashCombine::add(seed, state.isValid);
    seed = HashCombine::add(seed, state.path);
    return HashCombine::add(seed, ValueSources::stringValue(state.source));
}
