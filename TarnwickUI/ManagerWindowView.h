#pragma once

#include <QUrl>
#include <QWidget>

class AuthStateManager;
class ErrorBanner;
class QCheckBox;
class QComboBox;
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

    explicit ManagerWindowView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    // Null while there is no error.
    ErrorBanner *errorBanner() const { return m_banner; }

    QCheckBox *launchAtLoginToggle() const { return m_launchAtLogin; }
    QComboBox *menubarDisplayPicker() const { return m_displayFormat; }
    QSpinBox *refreshIntervalStepper() const { return m_refreshInterval; }
    QLineEdit *gcloudPathField() const { return m_gcloudPath; }
    // The one line that says why the autostart entry could not be changed.
    QLabel *settingsErrorLine() const { return m_settingsError; }
    QLabel *websiteLink() const { return m_websiteLink; }

    // The product's web site, a constant of the build.
    static QUrl websiteUrl();
    // "Google Cloud authentication manager for <the platform this build runs on>".
    static QString tagline();

private:
    QWidget *buildSettingsTab();
    QWidget *buildAboutTab();
    void showLastError();
    void setLaunchAtLogin(bool enabled);
    void syncSettings();

    AuthStateManager &m_state;
    QVBoxLayout *m_layout;
    QTabWidget *m_tabs;
    ErrorBanner *m_banner = nullptr;

    QCheckBox *m_launchAtLogin = nullptr;
    QComboBox *m_displayFormat = nullptr;
    QSpinBox *m_refreshInterval = nullptr;
    QSpinBox *m_timeLimit = nullptr;
    QLineEdit *m_gcloudPath = nullptr;
    QLabel *m_settingsError = nullptr;
    QLabel *m_websiteLink = nullptr;
};
