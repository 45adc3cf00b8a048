#pragma once

#include "Models/ContextRuleMatch.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AuthStateManager;

// The popup's switches (project, account, configuration) pass through here.
// A switch that would bring gcloud into a context whose rule asks for
// confirmation waits for confirm() or cancel(); any other runs at once. A
// switch within the context the same rule already marks does not ask again.
class SwitchGuard : public QObject {
    Q_OBJECT
public:
    // The state object must outlive the guard.
    explicit SwitchGuard(AuthStateManager &stateManager, QObject *parent = nullptr);

    void switchProject(const QString &projectId);
    void switchAccount(const QString &account);
    void activateConfiguration(const QString &name);

    // A switch that waits for the user's answer.
    struct Pending {
        ContextRuleMatch match;
        // What the switch changes, as the question names it: "project acme-prod".
        QString target;
    };
    const std::optional<Pending> &pending() const { return m_pending; }
    // Runs the waiting switch; cancel() drops it. Either does nothing without one.
    void confirm();
    void cancel();

signals:
    void pendingChanged();

private:
    void request(const RuleSubject &after, const QString &target,
                 std::function<QCoro::Task<>()> run);
    void setPending(std::optional<Pending> pending, std::function<QCoro::Task<>()> run);

    AuthStateManager &m_state;
    std::optional<Pending> m_pending;
    std::function<QCoro::Task<>()> m_run;
};
