#pragma once

#include "Models/ADCType.h"

#include <QWidget>

class AuthStateManager;
class QGridLayout;
class QLabel;
class ProgressRow;
class QLineEdit;
class QPushButton;

// The manager window's "ADC" tab: the state of the Application Default
// Credentials (kind, validity, client e-mail, quota project) and three
// actions: the browser sign-in, a typed quota project, and the active project
// as quota project. Failures reach the window's banner through the state
// object; the new state arrives when the state object re-reads the ADC file.
class ADCManagerView : public QWidget {
    Q_OBJECT
public:
    explicit ADCManagerView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    // How each credential kind is named in the status box.
    static QString typeText(ADCType type);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct StatusLine {
        QLabel *label;
        QLabel *value;
    };
    StatusLine addStatusLine(QGridLayout *grid, const QString &label);
    void refreshStatus();
    void login();
    void setQuotaProject(const QString &projectId);
    void updateProgress();

    AuthStateManager &m_state;
    bool m_appeared = false;
    int m_loginsRunning = 0;
    int m_quotaChangesRunning = 0;

    StatusLine m_type;
    StatusLine m_valid;
    StatusLine m_clientEmail;
    StatusLine m_quotaProject;
    QPushButton *m_login;
    QLineEdit *m_quotaField;
    QPushButton *m_setQuota;
    QPushButton *m_useActiveProject;
    ProgressRow *m_progressRow;
    // The line that says a sign-in or quota change is waiting for gcloud.
    QLabel *m_progressText;
};
