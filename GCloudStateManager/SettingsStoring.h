#pragma once

#include "GCloudStateManager/MenubarDisplayFormat.h"

#include <QObject>
#include <QString>

#include <optional>

// The four user settings. Every assignment writes through to the preferences;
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

    // The refresh interval's range, in minutes, for what loads and what the
    // settings offer.
    static constexpr qint64 minimumRefreshIntervalMinutes = 1;
    static constexpr qint64 maximumRefreshIntervalMinutes = 60;

signals:
    void launchAtLoginChanged();
    void menubarDisplayFormatChanged();
    void gcloudPathOverrideChanged();
    void refreshIntervalMinutesChanged();
};
