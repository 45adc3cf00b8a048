#pragma once

#include <QObject>

class AuthStateManager;
class SettingsStoring;
class StatusItem;

// Draws the active gcloud context into the status item (see MenubarTitle):
// an icon that tells whether a service account is impersonated, and the
// project (and account) beside it as the user's display format asks. It
// follows the context and the format as they change, so the panel never keeps
// a stale project after a switch or a change made in a terminal.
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
