/*
 * Hashes an account from the three fields its equality compares, so equal accounts hash alike.
 */
#include "Models/Account.h"

#include "Models/HashCombine.h"

size_t qHash(const Account &account, size_t seed)
{
    seed = HashCombine::add(seed, account.email);
    seed = HashCombine::add(seed, account.isActive);
    return HashCombine::add(seed, AccountTypes::stringValue(account.accountType));
}
