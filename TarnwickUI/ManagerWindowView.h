#pragma once

#include "GCloudStateManager/NotificationKind.h"
#include "Models/AppError.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <expected>

class AuthStateManager;
class ErrorBanner;
class LaunchingAtLogin;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

// The manager window's content: five tabs (Configurations, Service Accounts,
// ADC, Settings, About) under a banner that shows the state object's last
// error, since the actions of every tab report their failures there. Each
// new window builds a new view, so every tab starts fresh on the first tab.
class ManagerWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 550;
    static constexpr int minimumHeight = 400;

    // Both must outlive the view.
    ManagerWindowView(AuthStateManager &stateManager, LaunchingAtLogin &launchAtLogin,
                      QWidget *parent = nullptr);

    // The product's web site, a constant of the build.
    static QUrl websiteUrl();
    // "Google Cloud authentication manager for <the platform this build runs on>".
    static QString tagline();

private:
    QWidget *buildSettingsTab();
    QGroupBox *buildGeneralSection(QWidget *page);
    QGroupBox *buildCliSection(QWidget *page);
    QGroupBox *buildNotificationsSection(QWidget *page);
    // The controls write the store; every change of the store shows again.
    void connectSettings();
    QWidget *buildAboutTab();
    void showLastError();
    void setLaunchAtLogin(bool enabled);
    void syncSettings();
    void updateGcloudInUse();
    void showGcloudPathProblem(const std::expected<void, AppError> &check);
    static QString notificationToggleName(NotificationKind kind);
    // What the line below the template field says: the fields, or why it does not parse.
    static QString labelTemplateNote(const QString &text);

    AuthStateManager &m_state;
    LaunchingAtLogin &m_launchAtLogin;
    QVBoxLayout *m_layout;
    QTabWidget *m_tabs;
    ErrorBanner *m_banner = nullptr;

    QCheckBox *m_launchAtLoginToggle = nullptr;
    QComboBox *m_displayFormat = nullptr;
    QLineEdit *m_labelTemplate = nullptr;
    QLabel *m_labelTemplateNote = nullptr;
    QHash<NotificationKind, QCheckBox *> m_notificationToggles;
    QSpinBox *m_refreshInterval = nullptr;
    QSpinBox *m_clipboardClear = nullptr;
    QSpinBox *m_timeLimit = nullptr;
    QSpinBox *m_credentialCheck = nullptr;
    QLineEdit *m_gcloudPath = nullptr;
    QLabel *m_gcloudPathError = nullptr;
    // The one line that says why the autostart entry could not be changed.
    QLabel *m_settingsError = nullptr;
    QLabel *m_websiteLink = nullptr;
    QLabel *m_gcloudInUse = nullptr;
    QLabel *m_aboutGcloudInUse = nullptr;
};
