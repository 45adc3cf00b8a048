#pragma once

#include "Models/AppError.h"
#include "Models/ImpersonationMode.h"
#include "Models/ServiceAccount.h"

#include <QList>
#include <QWidget>

class AuthStateManager;
class ElidedLabel;
class QComboBox;
class QLabel;
class ProgressRow;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SegmentedControl;
class Spinner;
class SymbolLabel;

// The manager window's "Service Accounts" tab. For one chosen project it shows
// the saved service accounts and those gcloud lists for the project, starts an
// impersonation of any of them in the chosen mode, saves a listed one (the
// star), deletes a saved one (the trash) and adds one by hand.
class ServiceAccountManagerView : public QWidget {
    Q_OBJECT
public:
    explicit ServiceAccountManagerView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    ImpersonationMode selectedMode() const;

    // listingFailed: nothing saved, and gcloud could not list the project's accounts.
    enum class Content { selectProject, noAccounts, listingFailed, loading, list };
    Content content() const;
    // The rows of one of the list's sections ("Saved", "Discovered from GCP",
    // each a SectionHeader), each named by the account's e-mail.
    QList<QWidget *> rows(const QString &sectionTitle) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildProjectPicker();
    void selectProject(const QString &projectId);
    void startLoad();
    void refreshContent();
    QWidget *makeRow(const ServiceAccount &account, bool saved);
    void impersonate(const QString &email);
    void addAccount();
    void updateAddButton();
    void updateProgress();

    QList<ServiceAccount> savedAccounts() const;
    std::optional<AppError> listingError() const;
    QList<ServiceAccount> unsavedDiscoveredAccounts() const;

    AuthStateManager &m_state;

    QString m_selectedProjectId;
    // The last listing and the project it was made for: a listing of another
    // project is never offered under this one.
    QList<ServiceAccount> m_discoveredAccounts;
    QString m_discoveredProjectId;
    bool m_isLoadingAccounts = false;
    // Why the last listing of the chosen project failed.
    std::optional<AppError> m_discoveryError;
    // Only the latest listing's answer counts, however the answers are ordered.
    quint64 m_loadGeneration = 0;
    bool m_appeared = false;
    int m_impersonationsRunning = 0;

    QComboBox *m_projectPicker;
    SegmentedControl *m_modePicker;
    Spinner *m_headerSpinner;
    QWidget *m_listingErrorRow;
    ElidedLabel *m_listingError;
    QStackedWidget *m_content;
    QWidget *m_emptyState;
    SymbolLabel *m_emptySymbol;
    QLabel *m_emptyTitle;
    QLabel *m_emptyDescription;
    QWidget *m_loadingPage;
    QWidget *m_listPage;
    QVBoxLayout *m_listLayout;
    QList<QWidget *> m_listWidgets;
    ProgressRow *m_progressRow;
    QLabel *m_progressText;
    QLineEdit *m_emailField;
    QLineEdit *m_labelField;
    QPushButton *m_add;
};
