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
// Project" (to the active project). While the sign-in that "ADC Login"
// started waits for the browser, a line says so, and, once it is there, that
// the sign-in link is on the clipboard.
class ADCStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ADCStatusView(AuthStateManager &stateManager, QWidget *parent = nullptr);

private:
    void updateStatus();
    void setQuotaProject();
    void login();
    void updateSignIn();

    AuthStateManager &m_state;
    SymbolLabel *m_symbol;
    ElidedLabel *m_description;
    ElidedLabel *m_quota;
    StatusBadge *m_badge;
    SmallButton *m_login;
    SmallButton *m_setQuota;
    ProgressRow *m_signIn;
    int m_signInsRunning = 0;
    bool m_linkCopied = false;
};
