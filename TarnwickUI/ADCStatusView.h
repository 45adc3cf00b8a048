#pragma once

#include <QWidget>

class AuthStateManager;
class ElidedLabel;
class SmallButton;
class StatusBadge;
class SymbolLabel;

// The popup's ADC section: what kind of Application Default Credentials are
// in place, for whom, with which quota project; "ADC Login" and "Set Quota
// Project" (to the active project).
class ADCStatusView : public QWidget {
    Q_OBJECT
public:
    explicit ADCStatusView(AuthStateManager &stateManager, QWidget *parent = nullptr);

private:
    void updateStatus();
    void setQuotaProject();

    AuthStateManager &m_state;
    SymbolLabel *m_symbol;
    ElidedLabel *m_description;
    ElidedLabel *m_quota;
    StatusBadge *m_badge;
    SmallButton *m_login;
    SmallButton *m_setQuota;
};
