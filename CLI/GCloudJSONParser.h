#pragma once

#include "Models/Account.h"
#include "Models/AppError.h"
#include "Models/ConfigProperties.h"
#include "Models/Configuration.h"
#include "Models/Project.h"
#include "Models/ServiceAccount.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>

// Turns the JSON that gcloud prints with --format=json into domain records.
// Keys are matched exactly and unknown keys are ignored; a required key that
// is missing or null, or any value of the wrong JSON type, fails the whole
// document (no partial lists). Lists keep gcloud's order.
//
// A failure describes in one line what was wrong and where, with array
// elements counted from 0, for instance
//     element 3: key "projectId" is missing
//     element 0: key "properties.core.account" is a number, expected a string
//     not valid JSON: unterminated string at offset 41
namespace GCloudJSONParser {

// The list operations fail with AppError::parseError("Failed to parse JSON: " + description).
// The project list is taken as the bytes gcloud printed (UTF-8; anything else
// fails), so a long one is never decoded to text and back.
std::expected<QList<Project>, AppError> parseProjects(const QByteArray &output);
std::expected<QList<Project>, AppError> parseProjects(const QString &output);
std::expected<QList<Account>, AppError> parseAccounts(const QString &output);
std::expected<QList<Configuration>, AppError> parseConfigurations(const QString &output);
// projectId is the project the list was fetched for; it is never read from the JSON.
std::expected<QList<ServiceAccount>, AppError> parseServiceAccounts(const QString &output,
                                                                    const QString &projectId);

// The output of "gcloud config list --format=json". Its failure is the bare
// description above, not wrapped in an AppError: the caller words the error.
std::expected<ConfigProperties, QString> parseConfigProperties(const QString &output);

} // namespace GCloudJSONParser
