#pragma once

#include "Models/ContextRule.h"
#include "Models/RuleSubject.h"

#include <QList>
#include <QString>

#include <optional>

// The rule that applies to a context: the first, in the user's order, whose
// pattern matches the value of its target.
struct ContextRuleMatch {
    // The rule's place in the list, from 0.
    qsizetype index = 0;
    ContextRule rule;
    // The value that matched (of rule.target).
    QString value;

    bool operator==(const ContextRuleMatch &) const = default;

    static std::optional<ContextRuleMatch> first(const QList<ContextRule> &rules,
                                                 const RuleSubject &subject);
    // The first rule whose pattern matches the name, whatever its target:
    // what the settings show for a name typed to try the rules out.
    static std::optional<ContextRuleMatch> firstForName(const QList<ContextRule> &rules,
                                                        const QString &name);
};
