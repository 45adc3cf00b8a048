#pragma once

#include "GCloudStateManager/MenubarDisplayFormat.h"

#include <QObject>
#include <QString>

#include <optional>

// The user settings. Every assignment writes through to the preferences;
// the change signals fire only when the value really changed.
class SettingsStoring : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool launchAtLogin() const = 0;
    virtual void setLaunchAtLogin(bool value) = 0;
    virtual MenubarDisplayFormat menubarDisplayFormat() const = 0;
    virtual void setMenubarDisplayFormat(MenubarDisplayFormat value) = 0;
    virtual std::optional<QString> gcloudPathOverride() const = 0;
    virtual void setGcloudPathOverride(const std::optional<QString> &value) = 0;
    virtual qint64 refreshIntervalMinutes() const = 0;
    virtual void setRefreshIntervalMinutes(qint64 value) = 0;
    // How long a gcloud command that needs the network may take before it is
    // stopped (the project and service-account lists, tokens, the quota project).
    virtual qint64 gcloudTimeLimitSeconds() const = 0;
    virtual void setGcloudTimeLimitSeconds(qint64 value) = 0;

signals:
    void launchAtLoginChanged();
    void menubarDisplayFormatChanged();
    void gcloudPathOverrideChanged();
    void refreshIntervalMinutesChanged();
    void gcloudTimeLimitSecondsChanged();
};
