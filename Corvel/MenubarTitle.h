#pragma once

#include "GCloudStateManager/ContextTemplate.h"
#include "GCloudStateManager/MenubarDisplayFormat.h"
#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/ContextRuleMatch.h"
#include "Models/CredentialHealth.h"

#include <QString>

#include <optional>

// What the status item shows for a gcloud context: pure, so that every rule
// can be checked against a table.
namespace MenubarTitle {

// Longest project id (or configuration name) shown whole beside the icon
// alone, the limit for each piece when two are shown, and for a label made
// from the user's template.
inline constexpr int projectOnlyMaxLength = 20;
inline constexpr int projectAndAccountMaxLength = 15;
inline constexpr int customMaxLength = 40;

// Icon theme names of the two tray icons we ship.
QString iconName(const AuthContext &context);

// The text beside the icon. A non-empty title starts with one space. The
// custom format renders its template (with the rule that applies, for its
// rule fields); without one it shows the project.
QString title(const AuthContext &context, MenubarDisplayFormat format,
              const ContextTemplate *custom = nullptr,
              const std::optional<ContextRuleMatch> &rule = std::nullopt);

// The label panels show beside the icon: the title without its space, after
// the applying rule's label ("PROD acme-prod"; "PROD" alone for the icon-only
// format), unless a custom template places the rule itself.
QString label(const AuthContext &context, MenubarDisplayFormat format,
              const ContextTemplate *custom, const std::optional<ContextRuleMatch> &rule);

// The tooltip names the context whatever the panel shows: the label, or, for
// "Icon only" and an empty label, the project and account (else the
// configuration) after the rule's label; "Corvel" when there is no context.
QString toolTip(const AuthContext &context, const QString &label, MenubarDisplayFormat format);
// Below it: why the rule applies, that a sign-in is needed, and what the
// last refresh failed on; none when none of it is there.
std::optional<QString> toolTipDescription(const std::optional<ContextRuleMatch> &rule,
                                          const std::optional<AppError> &refreshError,
                                          const CredentialHealth &credentials = {});
// One line when gcloud's credentials or the ADC need a new sign-in ("ADC
// needs a new sign-in"); none while neither does.
std::optional<QString> signInLine(const CredentialHealth &credentials);
// Whether the item asks for attention: a failed refresh, or a sign-in needed.
bool needsAttention(const std::optional<AppError> &refreshError,
                    const CredentialHealth &credentials);

// The text itself when it has at most maxLength user-perceived characters,
// else its first maxLength - 1 characters and an ellipsis.
QString shortened(const QString &text, int maxLength);

} // namespace MenubarTitle
