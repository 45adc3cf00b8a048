#pragma once

#include <QString>

#include <optional>

// The names the terminal commands switch to or run in, checked before
// anything changes: none when the name is accepted, else one line saying why
// not (the choices there are, or the rule it breaks). Only gcloud's files are
// read; gcloud is not run.
namespace NameChecks {

// A configuration gcloud has.
std::optional<QString> configuration(const QString &name);
// An account signed in to gcloud.
std::optional<QString> account(const QString &email);
// A project id gcloud accepts; one missing from the list the tray application
// saved is noted on standard error ("<commandName>: note: ..."), since only
// gcloud knows the projects.
std::optional<QString> project(const QString &id, const QString &commandName);
// A service account's email, or a delegation chain of them.
std::optional<QString> serviceAccount(const QString &chain);

} // namespace NameChecks
