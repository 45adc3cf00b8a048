#pragma once

#include "Models/Account.h"

#include <QList>
#include <QWidget>

class AuthStateManager;
class QLabel;
class QVBoxLayout;
class RowButton;
class SwitchGuard;

// The popup's account section: one row per credentialed account, the active
// one marked; a click makes that account gcloud's active account.
class AccountSwitcherView : public QWidget {
    Q_OBJECT
public:
    // Switches pass through the guard, which may ask first.
    AccountSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                        QWidget *parent = nullptr);

    // In the order of the state's accounts.
    const QList<RowButton *> &rows() const { return m_rows; }

private:
    void rebuildRows();
    RowButton *makeRow(const Account &account);

    AuthStateManager &m_state;
    SwitchGuard &m_guard;
    QVBoxLayout *m_rowsLayout;
    QList<RowButton *> m_rows;
    QLabel *m_emptyText;
};
