#pragma once

#include "Models/ContextRuleMatch.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>

class AuthStateManager;
class ElidedLabel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class SecretClipboarding;
class Spinner;
class StatusBadge;
class SymbolLabel;

// The card at the top of the popup: the active project, account, the
// impersonated service account (only when there is one), the region and zone
// (when set) and the kind of ADC,
// a line naming the environment variables that decide part of it (only when
// some do), and "Copy Identity Token", which puts a fresh token on the
// clipboard for as many seconds as the settings say, and says so (for an
// audience, where gcloud gives one, remembered per project). Below the rows,
// a line for gcloud's credentials and one for the ADC while either needs a
// sign-in (or cannot be checked), each with its Sign in button; "Open in
// Console" opens the console on the project, as the account. While a
// context rule applies, the card wears its colour and its label.
class ActiveContextView : public QWidget {
    Q_OBJECT
public:
    // The clipboard belongs to the application and outlives the card.
    ActiveContextView(AuthStateManager &stateManager, SecretClipboarding &clipboard,
                      QWidget *parent = nullptr);

    // How long "Copied!" stays after a successful copy.
    static constexpr std::chrono::milliseconds copiedFeedbackDuration{1500};

    // The rule whose colour the card wears, if any.
    const std::optional<ContextRuleMatch> &rule() const { return m_rule; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // One line of the card, "<name>Row" ("projectRow", ...), whose widgets
    // are named "symbol", "label" and "value".
    struct Row {
        QWidget *row;
        SymbolLabel *symbol;
        QLabel *label;
        ElidedLabel *value;
    };
    // The line under the rows that says whether a sign-in is needed.
    struct CredentialLine {
        QWidget *line;
        QLabel *text;
        QToolButton *signIn;
    };
    Row addRow(const QString &name, const QString &symbol, const QString &label, bool highlighted);
    void updateRows();
    void updateRule();
    void updateOverrides();
    void updateCopyRow();
    void updateCredentials();
    void updateConsoleButton();
    void updateAudience();
    CredentialLine addCredentialLine(const QString &name, QWidget *parent);
    QCoro::Task<> copyIdentityToken();

    AuthStateManager &m_state;
    SecretClipboarding &m_clipboard;
    QWidget *m_rows;
    Row m_project;
    Row m_account;
    Row m_impersonation;
    Row m_region;
    Row m_zone;
    Row m_adc;
    StatusBadge *m_ruleBadge = nullptr;
    QHBoxLayout *m_header;
    std::optional<ContextRuleMatch> m_rule;
    QWidget *m_overrides;
    ElidedLabel *m_overridesText;
    CredentialLine m_cliCredentials;
    CredentialLine m_adcCredentials;
    QToolButton *m_consoleButton;
    QLineEdit *m_audience;
    // The project the audience field shows the audience of.
    std::optional<QString> m_audienceProject;
    QToolButton *m_copyButton;
    Spinner *m_spinner;
    // Below the copy row after a copy, until the token is cleared.
    QLabel *m_clearingNote;
    bool m_tokenCopied = false;
    bool m_isCopyingToken = false;
};
