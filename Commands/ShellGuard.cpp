/*
 * Matches the contexts before and after a change against the same rules when the guard is built,
 * so later questions read only the two stored matches. The change asks when it enters a rule with
 * confirmSwitch set. permit turns that into a question on the terminal, and its empty result means
 * go ahead while a string is the refusal for the caller to print.
 */
#include "Commands/ShellGuard.h"

#include "Commands/CommandLine.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStore.h"
#include "Models/RuleSubject.h"

#include <cstdio>
#include <unistd.h>

ShellGuard::ShellGuard(const QList<ContextRule> &rules, const AuthContext &before,
                       const AuthContext &after)
    : m_before(ContextRuleMatch::first(rules, RuleSubject::of(before))),
      m_after(ContextRuleMatch::first(rules, RuleSubject::of(after)))
{
}

// Rules are compared by index: going from rule 2 to rule 2 enters nothing, from no rule to rule 0
// does, and a change that ends outside the rules does not.
bool ShellGuard::entersRule() const
{
    return m_after && !(m_before && m_before->index == m_after->index);
}

bool ShellGuard::asks() const
{
    return entersRule() && m_after->rule.confirmSwitch;
}

std::optional<QString> ShellGuard::permit(const QString &question, Action action, bool yes) const
{
    if (!asks() || yes)
        return std::nullopt;
    const QString reason = QStringLiteral("%1 %2 matches %3.")
                               .arg(ContextRule::targetLabel(m_after->rule.target),
                                    ContextTemplate::oneLine(m_after->value),
                                    ContextTemplate::oneLine(m_after->rule.pattern));
    const bool run = action == Action::run;
    const QString declined = run ? QStringLiteral("not run") : QStringLiteral("not switched");
    if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO))
        return QStringLiteral("%1: %2 %3 matches %4, whose rule asks first, and there is no "
                              "terminal to ask on; add --yes to %5 anyway")
            .arg(declined, ContextRule::targetLabel(m_after->rule.target).toLower(),
                 ContextTemplate::oneLine(m_after->value),
                 ContextTemplate::oneLine(m_after->rule.pattern),
                 run ? QStringLiteral("run it") : QStringLiteral("switch"));
    CommandLine::printError(question + u' ' + reason + QStringLiteral(" [y/N] "));
    char answer[64] = {};
    // End of input counts as a no; the line break ends the question's line, which no typed Enter
    // has ended.
    if (!std::fgets(answer, sizeof answer, stdin)) {
        CommandLine::printError(QStringLiteral("\n"));
        return declined;
    }
    const QString typed = QString::fromLocal8Bit(answer).trimmed().toLower();
    if (typed == u"y" || typed == u"yes")
        return std::nullopt;
    return declined;
}

QList<ContextRule> ShellGuard::savedRules()
{
    const Preferences preferences;
    return SettingsStore::loadContextRules(preferences);
}
