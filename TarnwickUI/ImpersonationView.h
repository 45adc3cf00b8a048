#pragma once

#include "Models/ImpersonationMode.h"
#include "Models/ServiceAccount.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class AuthStateManager;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RowButton;
class SegmentedControl;
class SmallButton;

// The popup's impersonation section: what the CLI and ADC impersonate, each
// with "Clear"; the mode a new impersonation applies to; the service accounts
// saved for the active project; and an e-mail typed by hand.
class ImpersonationView : public QWidget {
    Q_OBJECT
public:
    explicit ImpersonationView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    ImpersonationMode selectedMode() const;

private:
    // What one side impersonates: "cliRow" or "adcRow", whose widgets are
    // named "symbol", "email", "caption" and "clear".
    struct CurrentRow {
        QWidget *row;
        ElidedLabel *email;
        SmallButton *clear;
    };
    CurrentRow makeCurrentRow(const QString &name, const QString &symbol, const QString &caption,
                              const QString &clearName, ImpersonationMode clearMode);
    void updateCurrent();
    void updateQuickImpersonate();
    void submitManualEmail();
    QCoro::Task<> impersonateManually(QString email);

    AuthStateManager &m_state;
    QWidget *m_currentRows;
    CurrentRow m_cliRow;
    CurrentRow m_adcRow;
    QLabel *m_noImpersonation;
    SegmentedControl *m_modePicker;
    QWidget *m_quick;
    QVBoxLayout *m_quickLayout;
    QList<RowButton *> m_quickRows;
    QList<ServiceAccount> m_shownSaved;
    QLineEdit *m_emailField;
    SmallButton *m_goButton;
};
