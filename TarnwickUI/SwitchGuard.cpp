/*
 * Decides whether a requested switch runs at once or waits for an answer. The three public
 * switches each work out the context they would lead to and pack the actual call into a closure;
 * request compares the rules for now and then, and either runs the closure or stores it. The
 * question and its closure change together in setPending, so that a new request replaces or drops
 * an earlier one.
 */
#include "TarnwickUI/SwitchGuard.h"

#include "GCloudStateManager/AuthStateManager.h"

SwitchGuard::SwitchGuard(AuthStateManager &stateManager, QObject *parent)
    : QObject(parent), m_state(stateManager)
{
}

void SwitchGuard::switchProject(const QString &projectId)
{
    // The closure may run long after this call returns, so it keeps its own copy of the id.
    AuthStateManager *state = &m_state;
    request(RuleSubject::afterProjectSwitch(m_state.currentContext(), projectId),
            tr("project %1").arg(projectId),
            [state, projectId] { return state->switchProject(projectId); });
}

void SwitchGuard::switchAccount(const QString &account)
{
    AuthStateManager *state = &m_state;
    request(RuleSubject::afterAccountSwitch(m_state.currentContext(), account),
            tr("account %1").arg(account),
            [state, account] { return state->switchAccount(account); });
}

void SwitchGuard::activateConfiguration(const QString &name)
{
    AuthStateManager *state = &m_state;
    const auto run = [state, name] { return state->activateConfiguration(name); };
    // Found by name in the compact list: only that one is made into strings.
    const ConfigurationList &configurations = m_state.configurations();
    if (const qsizetype row = configurations.indexOf(name); row >= 0) {
        request(RuleSubject::afterActivating(m_state.currentContext(), configurations.at(row)),
                tr("configuration %1").arg(name), run);
        return;
    }
    // Not among those read: gcloud will say what is wrong with it.
    setPending(std::nullopt, {});
    run();
}

void SwitchGuard::request(const RuleSubject &after, const QString &target,
                          std::function<QCoro::Task<>()> run)
{
    const QList<ContextRule> rules = m_state.settingsStore().contextRules();
    const std::optional<ContextRuleMatch> now =
        ContextRuleMatch::first(rules, RuleSubject::of(m_state.currentContext()));
    const std::optional<ContextRuleMatch> then = ContextRuleMatch::first(rules, after);
    // The rule's index tells whether the switch enters its contexts or moves within them. With
    // rule 2 matching both before and after, nothing is asked; with no match before and a
    // confirming rule 2 after, it is.
    const bool asks = then && then->rule.confirmSwitch && !(now && now->index == then->index);
    if (!asks) {
        setPending(std::nullopt, {});
        run();
        return;
    }
    setPending(Pending{.match = *then, .target = target}, std::move(run));
}

void SwitchGuard::setPending(std::optional<Pending> pending, std::function<QCoro::Task<>()> run)
{
    // A switch that runs at once with no question open changes nothing visible, so no signal is
    // sent.
    const bool changed = pending.has_value() || m_pending.has_value();
    m_pending = std::move(pending);
    m_run = std::move(run);
    if (changed)
        emit pendingChanged();
}

void SwitchGuard::confirm()
{
    if (!m_pending)
        return;
    // The closure is taken out first, as setPending overwrites m_run. The question is cleared
    // before the run, so a second confirm finds nothing to repeat.
    const std::function<QCoro::Task<>()> run = std::move(m_run);
    setPending(std::nullopt, {});
    run();
}

void SwitchGuard::cancel()
{
    if (m_pending)
        setPending(std::nullopt, {});
}
