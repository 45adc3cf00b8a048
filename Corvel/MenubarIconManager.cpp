/*
 * Keeps the status item in step with the gcloud context and the user's display format. Both change
 * signals lead to the same update(), which reads everything afresh, so the order they arrive in
 * does not matter. The constructor only connects and draws nothing itself.
 */
#include "Corvel/MenubarIconManager.h"

#include "Corvel/MenubarTitle.h"
#include "Corvel/StatusItem.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/SettingsStoring.h"

MenubarIconManager::MenubarIconManager(StatusItem &statusItem, AuthStateManager &stateManager,
                                       SettingsStoring &settingsStore, QObject *parent)
    : QObject(parent), m_statusItem(statusItem), m_stateManager(stateManager),
      m_settingsStore(settingsStore)
{
    connect(&m_stateManager, &AuthStateManager::currentContextChanged, this,
            &MenubarIconManager::update);
    connect(&m_settingsStore, &SettingsStoring::menubarDisplayFormatChanged, this,
            &MenubarIconManager::update);
}

void MenubarIconManager::update()
{
    const AuthContext &context = m_stateManager.currentContext();
    const QString text = MenubarTitle::title(context, m_settingsStore.menubarDisplayFormat());

    m_statusItem.setIconName(MenubarTitle::iconName(context));
    // Panels put their own space between the icon and the label.
    m_statusItem.setLabel(text.mid(1));
    // The title is empty without a project or in the icon-only format, and the tooltip then falls
    // back to the fixed title.
    m_statusItem.setToolTip(text.isEmpty() ? StatusItem::title() : text.mid(1));
}
