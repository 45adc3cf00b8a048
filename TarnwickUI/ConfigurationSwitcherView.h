#pragma once

#include <QWidget>

#include <functional>

class AuthStateManager;
class ConfigurationListModel;
class ConfigurationListView;
class QPushButton;
class SwitchGuard;

// The popup's configuration section: one row per named configuration (its
// project below the name), the active one marked; a click activates it.
// "Manage Configurations..." opens the manager window. The rows are a list
// model the state's changes update in place: a switch repaints two rows,
// however many configurations there are.
class ConfigurationSwitcherView : public QWidget {
    Q_OBJECT
public:
    // Switches pass through the guard, which may ask first.
    ConfigurationSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                              std::function<void()> onOpenManager, QWidget *parent = nullptr);

private:
    AuthStateManager &m_state;
    SwitchGuard &m_guard;
    std::function<void()> m_onOpenManager;
    ConfigurationListModel *m_model;
    ConfigurationListView *m_list;
    QPushButton *m_manageButton;
};
