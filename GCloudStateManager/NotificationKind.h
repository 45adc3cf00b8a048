#pragma once

#include <QList>

// The desktop notifications Corvel shows, each of which the settings can turn off.
enum class NotificationKind {
    // A refresh Corvel ran by itself (the periodic one) failed.
    refreshFailed,
    // gcloud was switched from outside Corvel into a context a rule marks.
    guardedContextEntered,
    // A browser sign-in that Corvel started has completed.
    signInCompleted,
    // A credential check found that gcloud or the ADC needs a new sign-in.
    signInNeeded,
};

namespace NotificationKinds {
inline const QList<NotificationKind> allCases{
    NotificationKind::refreshFailed, NotificationKind::guardedContextEntered,
    NotificationKind::signInCompleted, NotificationKind::signInNeeded};
}
