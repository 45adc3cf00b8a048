#pragma once

#include "Models/ADCDrift.h"

#include <QList>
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
// with a "Cancel" button that gives the sign-in up. Below, one line for each
// way the ADC disagree with gcloud's context (ADCDrift), with the fix where
// one command mends it.
class ADCStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ADCStatusView(AuthStateManager &stateManager, QWidget *parent = nullptr);

private:
    void updateStatus();
    void updateSignIn();
    void updateDrift();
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
    QWidget *m_driftRows;
    QList<ADCDrift> m_drift;
    // The shell has put this sign-in's link on the clipboard.
    bool m_linkCopied = false;
};
