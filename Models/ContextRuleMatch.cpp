/*
 * Walks the rules in list order and returns the first that matches, copied out with its index and
 * the matched value; the lookup by name reuses the same walk.
 */
#include "Models/ContextRuleMatch.h"

std::optional<ContextRuleMatch> ContextRuleMatch::first(const QList<ContextRule> &rules,
                                                        const RuleSubject &subject)
{
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const std::optional<QString> &value = subject.value(rules[i].target);
        // A rule whose target has no value is skipped, so the next one gets its turn.
        if (value && rules[i].matches(*value))
            return ContextRuleMatch{.index = i, .rule = rules[i], .value = *value};
    }
    return std::nullopt;
}

std::optional<ContextRuleMatch> ContextRuleMatch::firstForName(const QList<ContextRule> &rules,
                                                               const QString &name)
{
    // The name as every target's value.
    return first(rules, RuleSubject{.configuration = name, .project = name, .account = name});
}
