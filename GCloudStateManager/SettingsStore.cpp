/*
 * Holds the user settings in members backed by the shared preferences. The constructor fills the
 * members, with fallbacks for what is missing, and the getters then answer from memory. Once a
 * value is accepted, a setter hands it to the preferences, then updates the member, and signals
 * last, so a slot that reads the setting back already gets the new value. Identity token audiences
 * take another path: they have no member and no signal, and both their getter and setter go to the
 * preferences on each call.
 */
#include "GCloudStateManager/SettingsStore.h"

#include "CLI/GCloudPathResolver.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

std::expected<void, AppError> SettingsStoring::checkGcloudPath(const std::optional<QString> &path)
{
    // The tests run left to right, so the path is dereferenced only when there is one, and an
    // empty path passes before isAbsolutePath is asked.
    if (!path || path->isEmpty() || GCloudPathResolver::isAbsolutePath(*path))
        return {};
    return std::unexpected(AppError::unknown(
        QObject::tr("The gcloud path must be a full path, starting with \"/\".")));
}

qint64 SettingsStore::IntegerSetting::clamped(qint64 stored) const
{
    // This test has to come before the clamp, which would turn 0 into the minimum: for
    // refreshInterval a stored 0 gives the default 5, not 1. clipboardClear has the flag off and a
    // minimum of 0, so its stored 0 stays 0.
    if (zeroMeansDefault && stored == 0)
        return defaultValue;
    // With refreshInterval's range of 1 to 60, a stored 90 gives 60 and -3 gives 1. std::clamp
    // requires that minimum is not above maximum.
    return std::clamp(stored, minimum, maximum);
}

qint64 SettingsStore::IntegerSetting::load(const Preferences &defaults) const
{
    const std::optional<qint64> stored = defaults.storedIntegerForKey(key);
    // The default is returned without clamping, so each setting's default must lie within its own
    // range.
    return stored ? clamped(*stored) : defaultValue;
}

// Loading sets the members directly instead of calling the setters, so it writes nothing back and
// emits no signal. A clamped value is therefore corrected in memory only: a stored interval of 90
// is used as 60 while the preferences keep 90.
SettingsStore::SettingsStore(Preferences &defaults, QObject *parent)
    : SettingsStoring(parent), m_defaults(defaults),
      m_launchAtLogin(defaults.boolForKey(launchAtLoginKey)),
      m_menubarDisplayFormat(MenubarDisplayFormats::fromRawValue(
                                 defaults.stringForKey(displayFormatKey).value_or(QString()))
                                 .value_or(MenubarDisplayFormat::iconAndProject)),
      m_gcloudPathOverride(defaults.stringForKey(gcloudPathKey)),
      m_refreshIntervalMinutes(refreshInterval.load(defaults)),
      m_clipboardClearSeconds(clipboardClear.load(defaults)),
      m_gcloudTimeLimitSeconds(gcloudTimeLimit.load(defaults)),
      m_credentialCheckMinutes(credentialCheck.load(defaults)),
      m_labelTemplate(defaults.stringForKey(labelTemplateKey).value_or(defaultLabelTemplate)),
      m_contextRules(loadContextRules(defaults))
{
    for (NotificationKind kind : NotificationKinds::allCases) {
        const std::optional<qint64> shown = defaults.storedIntegerForKey(notificationKey(kind));
        // An empty optional never equals 0, so a missing key leaves the kind shown; only a stored
        // 0, which is how false reads as an integer, mutes it.
        if (shown == 0)
            m_mutedNotifications.insert(kind);
    }
}

// These strings tie a kind to the user's saved choice. If one is changed, the old choice is no
// longer found and the kind is shown again.
QString SettingsStore::notificationKey(NotificationKind kind)
{
    switch (kind) {
    case NotificationKind::refreshFailed:
        return QStringLiteral("com.tarnwick.notifyRefreshFailed");
    case NotificationKind::guardedContextEntered:
        return QStringLiteral("com.tarnwick.notifyGuardedContext");
    case NotificationKind::signInCompleted:
        return QStringLiteral("com.tarnwick.notifySignIn");
    case NotificationKind::signInNeeded:
        return QStringLiteral("com.tarnwick.notifySignInNeeded");
    }
    Q_UNREACHABLE();
    return QString();
}

QList<ContextRule> SettingsStore::loadContextRules(const Preferences &defaults)
{
    const std::optional<QByteArray> stored = defaults.dataForKey(contextRulesKey);
    if (!stored)
        return {};
    // Bytes that do not decode are left as they are in the preferences until setContextRules
    // writes over them.
    return ContextRule::decode(*stored).value_or(QList<ContextRule>());
}

void SettingsStore::setLaunchAtLogin(bool value)
{
    m_defaults.setObject(launchAtLoginKey, value);
    // std::exchange stores the new value and returns the old one, so this compares old with new.
    if (std::exchange(m_launchAtLogin, value) != value)
        emit launchAtLoginChanged();
}

void SettingsStore::setMenubarDisplayFormat(MenubarDisplayFormat value)
{
    m_defaults.setObject(displayFormatKey, MenubarDisplayFormats::rawValue(value));
    if (std::exchange(m_menubarDisplayFormat, value) != value)
        emit menubarDisplayFormatChanged();
}

std::expected<void, AppError>
SettingsStore::setGcloudPathOverride(const std::optional<QString> &value)
{
    // The check comes before any write, so a refused path leaves the preferences and the member as
    // they were and emits nothing.
    if (const std::expected<void, AppError> usable = checkGcloudPath(value); !usable)
        return usable;
    // Otherwise taken as given: an empty path stays an empty path, not "no override".
    m_defaults.setObject(gcloudPathKey,
                         value ? std::optional<QVariant>(*value) : std::optional<QVariant>());
    if (std::exchange(m_gcloudPathOverride, value) != value)
        emit gcloudPathOverrideChanged();
    return {};
}

void SettingsStore::setRefreshIntervalMinutes(qint64 value)
{
    // Stored as given; the range applies only when loading.
    m_defaults.setObject(refreshIntervalKey, value);
    // After a call with 90 the getter returns 90, although the next load from the preferences
    // gives 60.
    if (std::exchange(m_refreshIntervalMinutes, value) != value)
        emit refreshIntervalMinutesChanged();
}

void SettingsStore::setClipboardClearSeconds(qint64 value)
{
    m_defaults.setObject(clipboardClearKey, value);
    if (std::exchange(m_clipboardClearSeconds, value) != value)
        emit clipboardClearSecondsChanged();
}

void SettingsStore::setGcloudTimeLimitSeconds(qint64 value)
{
    m_defaults.setObject(gcloudTimeLimitKey, value);
    if (std::exchange(m_gcloudTimeLimitSeconds, value) != value)
        emit gcloudTimeLimitSecondsChanged();
}

void SettingsStore::setLabelTemplate(const QString &value)
{
    m_defaults.setObject(labelTemplateKey, value);
    if (std::exchange(m_labelTemplate, value) != value)
        emit labelTemplateChanged();
}

void SettingsStore::setContextRules(const QList<ContextRule> &rules)
{
    m_defaults.setObject(contextRulesKey, ContextRule::encode(rules));
    if (std::exchange(m_contextRules, rules) != rules)
        emit contextRulesChanged();
}

bool SettingsStore::notifies(NotificationKind kind) const
{
    return !m_mutedNotifications.contains(kind);
}

void SettingsStore::setNotifies(NotificationKind kind, bool shown)
{
    m_defaults.setObject(notificationKey(kind), shown);
    // This must be worked out before the set is altered below, since notifies() reads that same
    // set and would afterwards always agree with shown.
    const bool changed = shown != notifies(kind);
    if (shown)
        m_mutedNotifications.remove(kind);
    else
        m_mutedNotifications.insert(kind);
    if (changed)
        emit notificationsChanged();
}

void SettingsStore::setCredentialCheckMinutes(qint64 value)
{
    m_defaults.setObject(credentialCheckKey, value);
    if (std::exchange(m_credentialCheckMinutes, value) != value)
        emit credentialCheckMinutesChanged();
}

namespace {

QJsonObject storedAudiences(const Preferences &defaults)
{
    const std::optional<QByteArray> stored = defaults.dataForKey(SettingsStore::audiencesKey);
    // Bytes that are not a JSON object give an empty object, the same as a missing key.
    return stored ? QJsonDocument::fromJson(*stored).object() : QJsonObject();
}

} // namespace

std::optional<QString> SettingsStore::identityTokenAudience(const QString &projectId) const
{
    const QJsonValue value = storedAudiences(m_defaults).value(projectId);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

void SettingsStore::setIdentityTokenAudience(const QString &projectId,
                                             const std::optional<QString> &audience)
{
    // All projects share one stored object, so it is read, changed for this project and written
    // back whole; the other projects' audiences are kept. No audience and an empty one both remove
    // the entry.
    QJsonObject audiences = storedAudiences(m_defaults);
    if (audience && !audience->isEmpty())
        audiences.insert(projectId, *audience);
    else
        audiences.remove(projectId);
    m_defaults.setObject(audiencesKey, QJsonDocument(audiences).toJson(QJsonDocument::Compact));
}

#include "moc_SettingsStore.cpp"
// SettingsStoring has no source file of its own: its meta-object is compiled here.
#include "moc_SettingsStoring.cpp"
