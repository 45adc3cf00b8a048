#pragma once

#include "Models/AppError.h"
#include "Models/CredentialHealth.h"

#include <QDateTime>
#include <QString>

#include <expected>
#include <optional>

// The last credential checks of the tray application, for `corvel status`,
// which never runs gcloud itself. By default
// $XDG_CACHE_HOME/corvel/credentials.json:
//
//   {"account": "me@example.com", "impersonatedServiceAccount": null,
//    "adcPath": "/home/me/.config/gcloud/application_default_credentials.json",
//    "staleAfter": "2027-01-02T12:00:00Z",
//    "cli": {"state": "ok", "checkedAt": "2027-01-02T10:00:00Z", "headline": null},
//    "adc": {"state": "needs_sign_in", "checkedAt": "...", "headline": "..."}}
//
// Only states, times and gcloud's error line: never a token. Written whole
// through a temporary file; a file not of this shape reads as none.
class CredentialHealthFile {
public:
    struct Saved {
        CredentialHealth health;
        // After this the checks are too old to tell anything (the tray has
        // stopped, or stopped checking).
        QDateTime staleAfter;
        bool operator==(const Saved &) const = default;
    };

    explicit CredentialHealthFile(QString filePath = defaultFilePath());

    std::optional<Saved> load() const;
    std::expected<void, AppError> save(const Saved &saved);

    QString filePath() const { return m_filePath; }
    static QString defaultFilePath();

    // What the checks say about credentials in use now: the saved ones when
    // they were made for this account, impersonation and ADC file and are
    // not stale; otherwise both unknown, with no time.
    static CredentialHealth current(const std::optional<Saved> &saved,
                                    const std::optional<QString> &account,
                                    const std::optional<QString> &impersonatedServiceAccount,
                                    const std::optional<QString> &adcPath, const QDateTime &now);

    static constexpr qint64 maximumFileSize = 64 * 1024;

private:
    QString m_filePath;
};
