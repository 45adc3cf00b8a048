#pragma once

#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/SettingsStoring.h"

// The four settings, loaded once at construction and written through on every
// assignment, also when the value did not change.
class SettingsStore : public SettingsStoring {
    Q_OBJECT
public:
    inline static const QString launchAtLoginKey = QStringLiteral("com.tarnwick.launchAtLogin");
    inline static const QString displayFormatKey = QStringLiteral("com.tarnwick.displayFormat");
    inline static const QString gcloudPathKey = QStringLiteral("com.tarnwick.gcloudPath");
    inline static const QString refreshIntervalKey = QStringLiteral("com.tarnwick.refreshInterval");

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

    // What a stored interval loads as: 0 (also a missing or unreadable value)
    // means 5, anything else is held to the range.
    static qint64 clampedRefreshInterval(qint64 stored);

private:
    Preferences &m_defaults;
    bool m_launchAtLogin;
    MenubarDisplayFormat m_menubarDisplayFormat;
    std::optional<QString> m_gcloudPathOverride;
    qint64 m_refreshIntervalMinutes;
};
