#pragma once

#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/Project.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The project list last fetched, kept between runs so that it shows at once
// after a start (and serves shell completion) until gcloud answers again.
class ProjectCaching {
public:
    struct Entry {
        // The account gcloud listed the projects as.
        QString account;
        QDateTime fetchedAt; // UTC
        // Pins are not part of the list: the favourites store keeps them.
        QList<Project> projects;

        bool operator==(const Entry &) const = default;
    };

    virtual ~ProjectCaching() = default;

    // The list saved for this account; nothing when none was saved, the saved
    // one belongs to another account, or it cannot be read.
    virtual std::optional<Entry> load(const QString &account) const = 0;
    // Replaces the saved list. A failure leaves the earlier list whole.
    virtual std::expected<void, AppError> save(const Entry &entry) = 0;

    // The account `gcloud projects list` runs as in this context: the
    // impersonated service account, else the account gcloud resolves
    // (environment, the configuration's file, the installation); a context
    // built without resolved values has only its configuration's own.
    static std::optional<QString> accountOf(const AuthContext &context)
    {
        if (context.impersonatedServiceAccount)
            return context.impersonatedServiceAccount->email;
        if (context.properties.account)
            return context.properties.account->value;
        if (context.activeConfiguration)
            return context.activeConfiguration->properties.account;
        return std::nullopt;
    }
};
