/*
 * Keeps the status item in step with the gcloud state and the settings. Each change signal it
 * connects to leads to the same update(), which reads the current values afresh and sets the icon,
 * tint, label, tooltip and attention state together. No signal's arguments are used, so the order
 * in which changes arrive does not matter. The constructor draws nothing itself: the first drawing
 * needs a call to update() or a change.
 */
#include "Corvel/MenubarIconManager.h"

#include "Corvel/MenubarTitle.h"
#include "Desktop/StatusItem.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/SettingsStoring.h"

MenubarIconManager::MenubarIconManager(StatusItem &statusItem, AuthStateManager &stateManager,
                                       SettingsStoring &settingsStore, QObject *parent)
    : QObject(parent), m_statusItem(statusItem), m_stateManager(stateManager),
      m_settingsStore(settingsStore)
{
    connect(&m_stateManager, &AuthStateManager::currentContextChanged, this,
            &MenubarIconManager::update);
    connect(&m_stateManager, &AuthStateManager::lastRefreshErrorChanged, this,
            &MenubarIconManager::update);
    connect(&m_stateManager, &AuthStateManager::credentialHealthChanged, this,
            &MenubarIconManager::update);
    // One list can hold these three because the signals share a signature, and so a pointer type;
    // a signal with other parameters needs its own connect().
    for (auto changed :
         {&SettingsStoring::menubarDisplayFormatChanged, &SettingsStoring::labelTemplateChanged,
          &SettingsStoring::contextRulesChanged})
        connect(&m_settingsStore, changed, this, &MenubarIconManager::update);
}

void MenubarIconManager::update()
{
    const AuthContext &context = m_stateManager.currentContext();
    // Matched once and passed on to the label, tint and tooltip, so that they agree on the rule.
    const std::optional<ContextRuleMatch> rule =
        ContextRuleMatch::first(m_settingsStore.contextRules(), RuleSubject::of(context));
    // A template that does not parse shows the project, as the settings say.
    const auto custom = ContextTemplate::parse(m_settingsStore.labelTemplate());
    // A null template makes the custom format fall back to the project inside
    // MenubarTitle::title().
    const QString label = MenubarTitle::label(context, m_settingsStore.menubarDisplayFormat(),
                                              custom ? &*custom : nullptr, rule);
    const std::optional<AppError> &failure = m_stateManager.lastRefreshError();
    const CredentialHealth &credentials = m_stateManager.credentialHealth();

    m_statusItem.setIconName(MenubarTitle::iconName(context));
    // Also called without a rule, since skipping it would leave the colour of a rule that no
    // longer applies.
    m_statusItem.setTint(rule ? std::optional(rule->rule.color) : std::nullopt);
    // Panels put their own space between the icon and the label.
    m_statusItem.setLabel(label);
    // Takes the label made above, so the tooltip starts with the same rule prefix as the panel.
    m_statusItem.setToolTip(
        MenubarTitle::toolTip(context, label, m_settingsStore.menubarDisplayFormat()),
        MenubarTitle::toolTipDescription(rule, failure, credentials));
    m_statusItem.setNeedsAttention(MenubarTitle::needsAttention(failure, credentials));
}
