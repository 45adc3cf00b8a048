#pragma once

#include "Models/AppError.h"
#include "Models/AuthContext.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// The address of a Cloud Console page for a gcloud context:
// https://console.cloud.google.com/PATH?project=PROJECT&authuser=ACCOUNT.
// The console signs in people, never service accounts: with impersonation it
// still opens as the user gcloud is signed in as, and a service account
// signed in with a key gets no authuser (the browser's own choice stands).
// The values come from files anyone could have written: each is
// percent-encoded, so none can leave its place in the address.
namespace ConsoleLink {

inline const QString host = QStringLiteral("console.cloud.google.com");

// `path` is a console page such as "run" or "iam-admin/iam" (slashes around
// it are dropped); none is the dashboard.
std::expected<QUrl, AppError> build(const std::optional<QString> &path,
                                    const std::optional<QString> &project,
                                    const std::optional<QString> &account);

// For the context: its project (or `project` in its place) and its account.
std::expected<QUrl, AppError> forContext(const AuthContext &context,
                                         const std::optional<QString> &path = std::nullopt,
                                         const std::optional<QString> &project = std::nullopt);

} // namespace ConsoleLink
