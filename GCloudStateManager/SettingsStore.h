#pragma once

#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStoring.h"

#include <QSet>

// The settings, loaded once at construction and written through on every
// assignment, also when the value did not change.
class SettingsStore : public SettingsStoring {
    Q_OBJECT
public:
    inline static const QString launchAtLoginKey = QStringLiteral("com.tarnwick.launchAtLogin");
    inline static const QString displayFormatKey = QStringLiteral("com.tarnwick.displayFormat");
    inline static const QString gcloudPathKey = QStringLiteral("com.tarnwick.gcloudPath");
    inline static const QString refreshIntervalKey = QStringLiteral("com.tarnwick.refreshInterval");
    inline static const QString clipboardClearKey =
        QStringLiteral("com.tarnwick.clipboardClearSeconds");
    inline static const QString gcloudTimeLimitKey =
        QStringLiteral("com.tarnwick.gcloudTimeLimitSeconds");
    inline static const QString credentialCheckKey =
        QStringLiteral("com.tarnwick.credentialCheckMinutes");
    // A JSON object from project id to audience.
    inline static const QString audiencesKey =
        QStringLiteral("com.tarnwick.identityTokenAudiences");
    inline static const QString labelTemplateKey = QStringLiteral("com.tarnwick.labelTemplate");
    // A JSON array of rules (ContextRule::encode); anything unreadable loads as no rules.
    inline static const QString contextRulesKey = QStringLiteral("com.tarnwick.contextRules");
    // Booleans; a missing key means shown.
    static QString notificationKey(NotificationKind kind);

    // An integer setting: its key, what a missing or unreadable value loads
    // as, and the range a loaded value is held to. Values are stored as
    // given; the range applies when loading (and bounds the settings pane's
    // controls).
    struct IntegerSetting {
        QString key;
        qint64 defaultValue;
        qint64 minimum;
        qint64 maximum;
        // A stored 0 also loads as the default (the interval predates a way
        // to tell 0 from a missing value).
        bool zeroMeansDefault;

        // What a stored value loads as.
        qint64 clamped(qint64 stored) const;
        qint64 load(const Preferences &defaults) const;
    };
    inline static const IntegerSetting refreshInterval{
        refreshIntervalKey, 5, minimumRefreshIntervalMinutes, maximumRefreshIntervalMinutes, true};
    inline static const IntegerSetting clipboardClear{
        clipboardClearKey, 30, minimumClipboardClearSeconds, maximumClipboardClearSeconds, false};
    // 0 would mean "stop at once": it loads as the default.
    inline static const IntegerSetting gcloudTimeLimit{
        gcloudTimeLimitKey, 60, minimumGcloudTimeLimitSeconds, maximumGcloudTimeLimitSeconds, true};

    inline static const IntegerSetting credentialCheck{
        credentialCheckKey, 60, minimumCredentialCheckMinutes, maximumCredentialCheckMinutes, true};

    // The preferences are shared and must outlive the store.
    explicit SettingsStore(Preferences &defaults, QObject *parent = nullptr);

    bool launchAtLogin() const override { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value) override;
    MenubarDisplayFormat menubarDisplayFormat() const override { return m_menubarDisplayFormat; }
    void setMenubarDisplayFormat(MenubarDisplayFormat value) override;
    std::optional<QString> gcloudPathOverride() const override { return m_gcloudPathOverride; }
    std::expected<void, AppError>
    setGcloudPathOverride(const std::optional<QString> &value) override;
    qint64 refreshIntervalMinutes() const override { return m_refreshIntervalMinutes; }
    void setRefreshIntervalMinutes(qint64 value) override;
    qint64 clipboardClearSeconds() const override { return m_clipboardClearSeconds; }
    void setClipboardClearSeconds(qint64 value) override;
    qint64 gcloudTimeLimitSeconds() const override { return m_gcloudTimeLimitSeconds; }
    void setGcloudTimeLimitSeconds(qint64 value) override;
    qint64 credentialCheckMinutes() const override { return m_credentialCheckMinutes; }
    void setCredentialCheckMinutes(qint64 value) override;
    std::optional<QString> identityTokenAudience(const QString &projectId) const override;
    void setIdentityTokenAudience(const QString &projectId,
                                  const std::optional<QString> &audience) override;
    QString labelTemplate() const override { return m_labelTemplate; }
    void setLabelTemplate(const QString &value) override;
    QList<ContextRule> contextRules() const override { return m_contextRules; }
    void setContextRules(const QList<ContextRule> &rules) override;
    bool notifies(NotificationKind kind) const override;
    void setNotifies(NotificationKind kind, bool shown) override;

    // The rules as the preferences hold them: none when the key is absent or
    // its value cannot be read.
    static QList<ContextRule> loadContextRules(const Preferences &defaults);

private:
    Preferences &m_defaults;
    bool m_launchAtLogin;
    MenubarDisplayFormat m_menubarDisplayFormat;
    std::optional<QString> m_gcloudPathOverride;
    qint64 m_refreshIntervalMinutes;
    qint64 m_clipboardClearSeconds;
    qint64 m_gcloudTimeLimitSeconds;
    qint64 m_credentialCheckMinutes;
    QString m_labelTemplate;
    QList<ContextRule> m_contextRules;
    QSet<NotificationKind> m_mutedNotifications;
};
