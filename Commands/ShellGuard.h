#pragma once

#include "Models/AuthContext.h"
#include "Models/ContextRuleMatch.h"

#include <QList>
#include <QString>

#include <optional>

// The context rules at the terminal, as the popup applies them: a change that
// brings a shell (or a command run with `corvel exec`) into a context whose
// rule asks first asks on the terminal, and is refused where there is none
// to ask on unless --yes was given. A change within the context the same rule
// already marks does not ask again.
class ShellGuard {
public:
    ShellGuard(const QList<ContextRule> &rules, const AuthContext &before,
               const AuthContext &after);

    // The rule that marks the context after the change, if any.
    const std::optional<ContextRuleMatch> &after() const { return m_after; }
    // Whether the change enters that rule's context from outside it.
    bool entersRule() const;
    bool asks() const;

    // None when the change may go ahead: nothing to ask, `yes`, or "y" typed
    // at the question "<question> <Target> <value> matches <pattern>. [y/N]"
    // on the terminal (standard input and error both one); else one line
    // saying why not.
    enum class Action { switchShell, run };
    std::optional<QString> permit(const QString &question, Action action, bool yes) const;

    // The rules in Corvel's settings (read only; none when unreadable).
    static QList<ContextRule> savedRules();

private:
    std::optional<ContextRuleMatch> m_before;
    std::optional<ContextRuleMatch> m_after;
};
