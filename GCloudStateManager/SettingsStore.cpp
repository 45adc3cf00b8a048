#include "GCloudStateManager/SettingsStore.h"

#include <algorithm>

SettingsStore::SettingsStore(Preferences &defaults, QObject *parent)
    : SettingsStoring(parent), m_defaults(defaults),
      m_launchAtLogin(defaults.boolForKey(launchAtLoginKey)),
      m_menubarDisplayFormat(MenubarDisplayFormats::fromRawValue(
                                 defaults.stringForKey(displayFormatKey).value_or(QString()))
                                 .value_or(MenubarDisplayFormat::iconAndProject)),
      m_gcloudPathOverride(defaults.stringForKey(gcloudPathKey)),
      m_refreshIntervalMinutes(clampedRefreshInterval(defaults.integerForKey(refreshIntervalKey)))
{
}

qint64 SettingsStore::clampedRefreshInterval(qint64 stored)
{
    if (stored == 0)
        return 5;
    return std::clamp(stored, minimumRefreshIntervalMinutes, maximumRefreshIntervalMinutes);
}

void SettingsStore::setLaunchAtLogin(bool value)
{
    m_defaults.setObject(launchAtLoginKey, value);
    if (std::exchange(m_launchAtLogin, value) != value)
        emit launchAtLoginChanged();
}

void SettingsStore::setMenubarDisplayFormat(MenubarDisplayFormat value)
{
    m_defaults.setObject(displayFormatKey, MenubarDisplayFormats::rawValue(value));
    if (std::exchange(m_menubarDisplayFormat, value) != value)
        emit menubarDisplayFormatChanged();
}

void SettingsStore::setGcloudPathOverride(const std::optional<QString> &value)
{
    // Taken as given: an empty path stays an empty path, not "no override".
    m_defaults.setObject(gcloudPathKey,
                         value ? std::optional<QVariant>(*value) : std::optional<QVariant>());
    if (std::exchange(m_gcloudPathOverride, value) != value)
        emit gcloudPathOverrideChanged();
}

void SettingsStore::setRefreshIntervalMinutes(qint64 value)
{
    // Stored as given; the range applies only when loading.
    m_defaults.setObject(refreshIntervalKey, value);
    if (std::exchange(m_refreshIntervalMinutes, value) != value)
        emit refreshIntervalMinutesChanged();
}

#include "moc_SettingsStore.cpp"
// SettingsStoring has no source file of its own: its meta-object is compiled here.
#include "moc_SettingsStoring.cpp"
