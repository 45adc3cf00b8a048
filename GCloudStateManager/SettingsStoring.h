#pragma once

#include "GCloudStateManager/MenubarDisplayFormat.h"
#include "GCloudStateManager/NotificationKind.h"
#include "Models/AppError.h"
#include "Models/ContextRule.h"

#include <QList>
#include <QObject>
#include <QString>

#include <expected>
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
    // A relative path is refused (see checkGcloudPath) and nothing is written.
    virtual std::expected<void, AppError>
    setGcloudPathOverride(const std::optional<QString> &value) = 0;
    virtual qint64 refreshIntervalMinutes() const = 0;
    virtual void setRefreshIntervalMinutes(qint64 value) = 0;
    // Seconds after which a copied identity token is taken off the clipboard; 0 keeps it.
    virtual qint64 clipboardClearSeconds() const = 0;
    virtual void setClipboardClearSeconds(qint64 value) = 0;
    // How long a gcloud command that needs the network may take before it is
    // stopped (the project and service-account lists, tokens, the quota project).
    virtual qint64 gcloudTimeLimitSeconds() const = 0;
    virtual void setGcloudTimeLimitSeconds(qint64 value) = 0;
    // Minutes between two checks that gcloud's credentials and the ADC still
    // work (each check runs gcloud twice).
    virtual qint64 credentialCheckMinutes() const = 0;
    virtual void setCredentialCheckMinutes(qint64 value) = 0;
    // The audience last asked of an identity token for the project; none for
    // gcloud's default.
    virtual std::optional<QString> identityTokenAudience(const QString &projectId) const = 0;
    virtual void setIdentityTokenAudience(const QString &projectId,
                                          const std::optional<QString> &audience) = 0;
    // The status item's label for the custom display format, in the syntax
    // of `corvel status --format`; stored as typed, also when it does not parse.
    virtual QString labelTemplate() const = 0;
    virtual void setLabelTemplate(const QString &value) = 0;
    // The context rules in the user's order: the first that matches applies.
    virtual QList<ContextRule> contextRules() const = 0;
    virtual void setContextRules(const QList<ContextRule> &rules) = 0;
    // Whether each kind of desktop notification is shown; all are by default.
    virtual bool notifies(NotificationKind kind) const = 0;
    virtual void setNotifies(NotificationKind kind, bool shown) = 0;

    // Why a gcloud path cannot be used, in one line. A relative path would
    // run whatever file of that name is in the directory Corvel was started
    // from, so only a path from the root is taken; the empty string and no
    // path both mean "find gcloud automatically".
    static std::expected<void, AppError> checkGcloudPath(const std::optional<QString> &path);

    // The ranges of the integer settings, for what loads and what the
    // settings offer: the refresh interval in minutes, and the seconds a
    // copied token stays on the clipboard (0: until something replaces it),
    // and the seconds a network command of gcloud may take.
    static constexpr qint64 minimumRefreshIntervalMinutes = 1;
    static constexpr qint64 maximumRefreshIntervalMinutes = 60;
    static constexpr qint64 minimumClipboardClearSeconds = 0;
    static constexpr qint64 maximumClipboardClearSeconds = 600;
    static constexpr qint64 minimumGcloudTimeLimitSeconds = 10;
    static constexpr qint64 maximumGcloudTimeLimitSeconds = 600;
    static constexpr qint64 minimumCredentialCheckMinutes = 15;
    static constexpr qint64 maximumCredentialCheckMinutes = 720;

    // The custom label until the user writes one.
    static inline const QString defaultLabelTemplate = QStringLiteral("{configuration}:{project}");

signals:
    void launchAtLoginChanged();
    void menubarDisplayFormatChanged();
    void gcloudPathOverrideChanged();
    void refreshIntervalMinutesChanged();
    void clipboardClearSecondsChanged();
    void gcloudTimeLimitSecondsChanged();
    void credentialCheckMinutesChanged();
    void labelTemplateChanged();
    void contextRulesChanged();
    void notificationsChanged();
};
