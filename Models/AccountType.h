#pragma once

#include <QString>

#include <optional>

// Whether an account belongs to a person or is a service account.
enum class AccountType { user, serviceAccount };

namespace AccountTypes {
QString stringValue(AccountType type);
// Exact, case-sensitive: only "USER" and "SERVICE_ACCOUNT" give a value.
std::optional<AccountType> fromString(const QString &text);
} // namespace AccountTypes
