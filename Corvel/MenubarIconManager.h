#pragma once

#include <QObject>

class AuthStateManager;
class SettingsStoring;
class StatusItem;

// Draws the active gcloud context into the status item (see MenubarTitle):
// an icon that tells whether a service account is impersonated, in the colour
// of the context rule that applies, and the project, configuration or account
// beside it as the user's display format asks, after the rule's label. A
// failed last refresh shows as the item's NeedsAttention status until one
// succeeds, its error in the tooltip; so do credentials that need a new
// sign-in, until a check finds them working. It follows the context, the refresh and
// the settings as they change, so the panel never keeps a stale project after
// a switch or a change made in a terminal.
class MenubarIconManager : public QObject {
    Q_OBJECT
public:
    MenubarIconManager(StatusItem &statusItem, AuthStateManager &stateManager,
                       SettingsStoring &settingsStore, QObject *parent = nullptr);

    // Recomputes the icon, the label and the tooltip from the current state.
    void update();

private:
    StatusItem &m_statusItem;
    AuthStateManager &m_stateManager;
    SettingsStoring &m_settingsStore;
};
