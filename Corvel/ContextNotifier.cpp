/*
 * Listens to the auth state's signals and turns them into desktop notifications. The constructor
 * does all the wiring: a handler builds its text with one of the static functions, which touch no
 * member, and passes it to show(). There the user's setting for that kind decides whether anything
 * appears, and notification() supplies the one object kept for the kind. Two more handlers work
 * the other way and close a notification once the state shows that its problem is gone. Clicks
 * leave as openRequested or signInRequested, so this class opens no window and starts no sign-in
 * itself.
 */
#include "Corvel/ContextNotifier.h"

#include "Corvel/ErrorText.h"
#include "Desktop/DesktopNotification.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/SettingsStoring.h"
#include "Models/ContextRuleMatch.h"

ContextNotifier::ContextNotifier(AuthStateManager &stateManager, SettingsStoring &settings,
                                 QObject *parent)
    : QObject(parent), m_state(stateManager), m_settings(settings)
{
    connect(&m_state, &AuthStateManager::backgroundRefreshFailed, this,
            [this](const AppError &error) {
                show(NotificationKind::refreshFailed, refreshFailed(error));
            });
    // A success makes the news of the failure old.
    connect(&m_state, &AuthStateManager::lastRefreshErrorChanged, this, [this] {
        // The hash has an entry only after that kind was first shown; without the contains()
        // check, value() would give a null pointer here.
        if (!m_state.lastRefreshError() &&
            m_notifications.contains(NotificationKind::refreshFailed))
            m_notifications.value(NotificationKind::refreshFailed)->close();
    });
    connect(&m_state, &AuthStateManager::contextChangedOutside, this,
            [this](const AuthContext &previous) {
                // The signal carries only the context that was left; the one entered is read from
                // the state.
                const auto text = guardedContextEntered(previous, m_state.currentContext(),
                                                        m_settings.contextRules());
                if (text)
                    show(NotificationKind::guardedContextEntered, *text);
            });
    connect(&m_state, &AuthStateManager::signInCompleted, this,
            [this](const std::optional<QString> &serviceAccount) {
                show(NotificationKind::signInCompleted, signInCompleted(serviceAccount));
            });
    connect(&m_state, &AuthStateManager::loginCompleted, this, [this] {
        // Shares its kind with the ADC sign-in, so one setting governs both and the later of the
        // two takes the other's place.
        show(NotificationKind::signInCompleted,
             loginCompleted(valueOf(m_state.currentContext().properties.account)));
    });
    connect(&m_state, &AuthStateManager::signInNeeded, this, [this](bool cli, bool adc) {
        // Stored before showing, because the click handler is connected only once and reads this
        // member when the click comes.
        m_signInOffersCli = cli;
        show(NotificationKind::signInNeeded, signInNeeded(cli, adc, m_state.credentialHealth()),
             tr("Sign in"));
    });
    // Working credentials make the news old.
    connect(&m_state, &AuthStateManager::credentialHealthChanged, this, [this] {
        // With both sign-ins outstanding, repairing just one leaves the notification up.
        if (!m_state.credentialHealth().needsSignIn() &&
            m_notifications.contains(NotificationKind::signInNeeded))
            m_notifications.value(NotificationKind::signInNeeded)->close();
    });
}

ContextNotifier::Text ContextNotifier::refreshFailed(const AppError &error)
{
    return Text{tr("Corvel could not refresh the gcloud context"), ErrorText::firstLine(error)};
}

std::optional<ContextNotifier::Text>
ContextNotifier::guardedContextEntered(const AuthContext &previous, const AuthContext &current,
                                       const QList<ContextRule> &rules)
{
    const RuleSubject before = RuleSubject::of(previous);
    const RuleSubject after = RuleSubject::of(current);
    // Both contexts are matched against the same current rule list, which is what makes the two
    // indexes comparable below.
    const std::optional<ContextRuleMatch> now = ContextRuleMatch::first(rules, after);
    if (!now)
        return std::nullopt;
    // If rule 1 matches before and after and only the project went from a to b, the subjects
    // differ and the user is told. Coming from a context without a match also counts as entering.
    const std::optional<ContextRuleMatch> then = ContextRuleMatch::first(rules, before);
    // Still the same marked place: an ADC or region change is no news.
    if (then && then->index == now->index && before == after)
        return std::nullopt;

    const QString mark =
        now->rule.label.isEmpty() ? RuleColors::label(now->rule.color) : now->rule.label;
    // Unset properties are left out: with no configuration, project p and account a give "project
    // p, account a".
    QStringList parts;
    if (after.configuration)
        parts.append(tr("configuration %1").arg(*after.configuration));
    if (after.project)
        parts.append(tr("project %1").arg(*after.project));
    if (after.account)
        parts.append(tr("account %1").arg(*after.account));
    // The four body values go into one arg() call, which replaces all places in a single pass. In
    // chained calls, a "%2" inside a project name or pattern would be taken for a placeholder.
    return Text{tr("gcloud is now in %1").arg(mark),
                tr("Changed outside Corvel: %1. %2 %3 matches %4.")
                    .arg(parts.join(QStringLiteral(", ")),
                         ContextRule::targetLabel(now->rule.target), now->value,
                         now->rule.pattern)};
}

ContextNotifier::Text ContextNotifier::signInCompleted(const std::optional<QString> &serviceAccount)
{
    if (serviceAccount)
        return Text{tr("Signed in"),
                    tr("Application Default Credentials now impersonate %1.").arg(*serviceAccount)};
    return Text{tr("Signed in"), tr("Application Default Credentials are ready.")};
}

ContextNotifier::Text ContextNotifier::loginCompleted(const std::optional<QString> &account)
{
    if (account)
        return Text{tr("Signed in"), tr("gcloud now uses %1.").arg(*account)};
    return Text{tr("Signed in"), tr("gcloud is signed in.")};
}

ContextNotifier::Text ContextNotifier::signInNeeded(bool cli, bool adc,
                                                    const CredentialHealth &credentials)
{
    QString summary;
    if (cli && adc)
        summary = tr("gcloud and ADC need a new sign-in");
    else if (cli)
        summary = tr("gcloud needs a new sign-in");
    else
        summary = tr("ADC needs a new sign-in");
    // When both need a sign-in, the body explains gcloud's problem, matching the sign-in that the
    // button then requests.
    const CredentialCheck &first = cli ? credentials.cli : credentials.adc;
    return Text{summary, ErrorText::firstLine(first.headline.value_or(QString()))};
}

DesktopNotification *ContextNotifier::notification(NotificationKind kind)
{
    // value() gives null for a kind not shown yet, so objects are made on first use and then
    // reused, which also keeps their click connection single.
    if (DesktopNotification *existing = m_notifications.value(kind))
        return existing;
    auto *created = new DesktopNotification(this);
    if (kind == NotificationKind::signInNeeded) {
        connect(created, &DesktopNotification::activated, this,
                [this] { emit signInRequested(m_signInOffersCli); });
        m_notifications.insert(kind, created);
        return created;
    }
    connect(created, &DesktopNotification::activated, this, &ContextNotifier::openRequested);
    m_notifications.insert(kind, created);
    return created;
}

void ContextNotifier::show(NotificationKind kind, const Text &text, const QString &actionLabel)
{
    // Checked on every call, so a changed setting counts from the next event on. A notification
    // already on screen is not withdrawn here.
    if (!m_settings.notifies(kind))
        return;
    notification(kind)->show(text.summary, text.body,
                             actionLabel.isEmpty() ? tr("Open Corvel") : actionLabel);
}
