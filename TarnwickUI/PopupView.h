#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class AccountSwitcherView;
class ActiveContextView;
class ADCStatusView;
class AuthStateManager;
class ConfigurationSwitcherView;
class ErrorBanner;
class ImpersonationView;
class ProjectSwitcherView;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SecretClipboarding;
class Spinner;
class SwitchGuard;

// The whole popup: the context card, the error banner while there is an
// error, the project, account, configuration, impersonation and ADC sections
// in one scrolling column, and a footer with "Manager", "Quit" and "Refresh".
// The project rows are part of the column, so one scroll bar shows however
// many projects there are.
// Fixed at 400 x 750, in the theme's light or dark appearance. Every time it
// is shown it reloads the state and puts the focus in the project filter, so
// typing filters at once. Tab follows the order on screen, whatever order the
// rows were built in; a new error brings the banner into view.
class PopupView : public QWidget {
    Q_OBJECT
public:
    // The clipboard (for the identity token) belongs to the application.
    PopupView(AuthStateManager &stateManager, SecretClipboarding &clipboard,
              std::function<void()> onOpenManager, QWidget *parent = nullptr);

    static constexpr QSize fixedSize{400, 750};
    // How long "Done" stays after a successful refresh.
    static constexpr std::chrono::milliseconds refreshFeedbackDuration{1500};

protected:
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateBanner();
    void revealBanner();
    // Every control a Tab can stop at, in the order they appear on screen.
    QList<QWidget *> focusStops() const;
    void updateLoading();
    void setShowRefreshSuccess(bool shown);
    QCoro::Task<> refreshWithFeedback();

    AuthStateManager &m_state;
    std::function<void()> m_onOpenManager;
    QScrollArea *m_scrollArea;
    QVBoxLayout *m_column;
    ActiveContextView *m_context;
    QPointer<ErrorBanner> m_banner;
    QWidget *m_bannerSlot;
    ProjectSwitcherView *m_projects;
    AccountSwitcherView *m_accounts;
    ConfigurationSwitcherView *m_configurations;
    ImpersonationView *m_impersonation;
    ADCStatusView *m_adc;
    SwitchGuard *m_switchGuard;
    QToolButton *m_managerButton;
    QToolButton *m_quitButton;
    Spinner *m_spinner;
    QToolButton *m_refreshButton;
    // Where the focus went on opening when there was no filter yet: the
    // filter takes it over when the projects arrive, unless the user moved it.
    QPointer<QWidget> m_openingFocus;
    // Which refresh showed "Done" last: an earlier one's timer must not hide a later "Done".
    int m_refreshFeedbackGeneration = 0;
};
