#pragma once

#include <QWidget>

class AuthStateManager;
class ElidedLabel;
class ProgressRow;
class SmallButton;
class StatusBadge;
class SymbolLabel;

// The popup's ADC section: what kind of Application Default Credentials are
// in place, for whom, with which quota project; "ADC Login" and "Set Quota
// Project" (to the active project). While a browser sign-in waits, a line
// says so, and, once it is there, that the sign-in link is on the clipboard,
// with a "Cancel" button that gives the sign-in up.
class ADCStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ADCStatusView(AuthStateManager &stateManager, QWidget *parent = nullptr);

private:
    void updateStatus();
    void updateSignIn();
    void setQuotaProject();

    AuthStateManager &m_state;
    SymbolLabel *m_symbol;
    ElidedLabel *m_description;
    ElidedLabel *m_quota;
    StatusBadge *m_badge;
    SmallButton *m_login;
    SmallButton *m_setQuota;
    QWidget *m_signInRow;
    ProgressRow *m_signInProgress;
    // The shell has put this sign-in's link on the clipboard.
    bool m_linkCopied = false;
};
