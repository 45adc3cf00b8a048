#pragma once

#include "Models/Configuration.h"

#include <QList>
#include <QWidget>

#include <functional>

class AuthStateManager;
class QPushButton;
class QVBoxLayout;
class RowButton;
class SwitchGuard;

// The popup's configuration section: one row per named configuration (its
// project below the name), the active one marked; a click activates it.
// "Manage Configurations..." opens the manager window.
class ConfigurationSwitcherView : public QWidget {
    Q_OBJECT
public:
    // Switches pass through the guard, which may ask first.
    ConfigurationSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                              std::function<void()> onOpenManager, QWidget *parent = nullptr);

    // In the order of the state's configurations.
    const QList<RowButton *> &rows() const { return m_rows; }

private:
    void rebuildRows();
    RowButton *makeRow(const Configuration &configuration);

    AuthStateManager &m_state;
    SwitchGuard &m_guard;
    std::function<void()> m_onOpenManager;
    QVBoxLayout *m_rowsLayout;
    QList<RowButton *> m_rows;
    QPushButton *m_manageButton;
};
