/*
 * Converts account types to and from gcloud's spelling.
 */
#include "Models/AccountType.h"

namespace AccountTypes {

QString stringValue(AccountType type)
{
    // Everything but user becomes SERVICE_ACCOUNT, so a third enumerator would need its own
    // branch.
    return type == AccountType::user ? QStringLiteral("USER") : QStringLiteral("SERVICE_ACCOUNT");
}

std::optional<AccountType> fromString(const QString &text)
{
    if (text == u"USER")
        return AccountType::user;
    if (text == u"SERVICE_ACCOUNT")
        return AccountType::serviceAccount;
    // "user" in lower case ends here.
    return std::nullopt;
}

} // namespace AccountTypes
