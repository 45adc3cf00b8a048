#pragma once

#include "GCloudStateManager/MenubarDisplayFormat.h"
#include "Models/AuthContext.h"

#include <QString>

// What the status item shows for a gcloud context: pure, so that every rule
// can be checked against a table.
namespace MenubarTitle {

// Longest project id shown whole beside the icon alone, and the limit for
// each piece when the account is shown too.
inline constexpr int projectOnlyMaxLength = 20;
inline constexpr int projectAndAccountMaxLength = 15;

// Icon theme names of the two tray icons we ship.
QString iconName(const AuthContext &context);

// The text beside the icon. A non-empty title starts with one space.
QString title(const AuthContext &context, MenubarDisplayFormat format);

// The text itself when it has at most maxLength user-perceived characters,
// else its first maxLength - 1 characters and an ellipsis.
QString shortened(const QString &text, int maxLength);

} // namespace MenubarTitle
