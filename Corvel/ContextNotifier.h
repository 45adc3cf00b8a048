#pragma once

#include "GCloudStateManager/NotificationKind.h"
#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/ContextRule.h"
#include "Models/CredentialHealth.h"

#include <QHash>
#include <QObject>

#include <optional>

class AuthStateManager;
class DesktopNotification;
class SettingsStoring;

// The desktop notifications about the gcloud context, each of a kind the
// settings can turn off: a refresh Corvel ran by itself failed (withdrawn
// once one succeeds), gcloud was switched from outside into a context a
// context rule marks, a browser sign-in Corvel started completed. Each kind
// replaces its own last notification. Nothing shows where no notification
// server runs.
class ContextNotifier : public QObject {
    Q_OBJECT
public:
    // Both must outlive the notifier.
    ContextNotifier(AuthStateManager &stateManager, SettingsStoring &settings,
                    QObject *parent = nullptr);

    // The texts of each notification, for what the user reads.
    struct Text {
        QString summary;
        QString body;
    };
    static Text refreshFailed(const AppError &error);
    // None when the change did not bring gcloud into a marked context: the
    // rule that applies now is new, or what it marks changed.
    static std::optional<Text> guardedContextEntered(const AuthContext &previous,
                                                     const AuthContext &current,
                                                     const QList<ContextRule> &rules);
    static Text signInCompleted(const std::optional<QString> &serviceAccount);
    static Text loginCompleted(const std::optional<QString> &account);
    // A check found that gcloud (cli) or the ADC need a new sign-in.
    static Text signInNeeded(bool cli, bool adc, const CredentialHealth &credentials);

signals:
    // A click on one of the notifications.
    void openRequested();
    // The "Sign in" of the sign-in-needed notification: gcloud's own sign-in
    // when it needs one, else the ADC's.
    void signInRequested(bool cli);

private:
    void show(NotificationKind kind, const Text &text, const QString &actionLabel = {});
    DesktopNotification *notification(NotificationKind kind);

    AuthStateManager &m_state;
    SettingsStoring &m_settings;
    QHash<NotificationKind, DesktopNotification *> m_notifications;
    // Which sign-in the shown sign-in-needed notification offers.
    bool m_signInOffersCli = false;
};
