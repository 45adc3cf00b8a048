#pragma once

#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStoring.h"

// The settings, loaded once at construction and written through on every
// assignment, also when the value did not change.
class SettingsStore : public SettingsStoring {
    Q_OBJECT
public:
    inline static const QString launchAtLoginKey = QStringLiteral("com.tarnwick.launchAtLogin");
    inline static const QString displayFormatKey = QStringLiteral("com.tarnwick.displayFormat");
    inline static const QString gcloudPathKey = QStringLiteral("com.tarnwick.gcloudPath");
    inline static const QString refreshIntervalKey = QStringLiteral("com.tarnwick.refreshInterval");
    inline static const QString gcloudTimeLimitKey = QStringLiteral("com.tarnwick.gcloudTimeLimit");

    // The preferences are shared and must outlive the store.
    explicit SettingsStore(Preferences &defaults, QObject *parent = nullptr);

    bool launchAtLogin() const override { return m_launchAtLogin; }
    void setLaunchAtLogin(bool value) override;
    MenubarDisplayFormat menubarDisplayFormat() const override { return m_menubarDisplayFormat; }
    void setMenubarDisplayFormat(MenubarDisplayFormat value) override;
    std::optional<QString> gcloudPathOverride() const override { return m_gcloudPathOverride; }
    void setGcloudPathOverride(const std::optional<QString> &value) override;
    qint64 refreshIntervalMinutes() const override { return m_refreshIntervalMinutes; }
    void setRefreshIntervalMinutes(qint64 value) override;
    qint64 gcloudTimeLimitSeconds() const override { return m_gcloudTimeLimitSeconds; }
    void setGcloudTimeLimitSeconds(qint64 value) override;

    // What a stored interval loads as: 0 (also a missing or unreadable value)
    // means 5, anything else is held to 1...60.
    static qint64 clampedRefreshInterval(qint64 stored);
    // What a stored time limit loads as: 0 (also a missing or unreadable
    // value) means 60, anything else is held to 10...600 seconds.
    static qint64 clampedTimeLimit(qint64 stored);
    static constexpr qint64 defaultTimeLimitSeconds = 60;
    static constexpr qint64 minimumTimeLimitSeconds = 10;
    static constexpr qint64 maximumTimeLimitSeconds = 600;

private:
    Preferences &m_defaults;
    bool m_launchAtLogin;
    MenubarDisplayFormat m_menubarDisplayFormat;
    std::optional<QString> m_gcloudPathOverride;
    qint64 m_refreshIntervalMinutes;
    qint64 m_gcloudTimeLimitSeconds;
};
