#pragma once

#include <QString>

#include <optional>

// Whether gcloud's configuration directory can be read at all. The tray
// application takes a missing directory for a gcloud never run, but a command
// typed in a terminal says so: there it is mostly a mistyped CLOUDSDK_CONFIG.
namespace ConfigDirectoryCheck {

// What is wrong with it, as the middle of a one-line message; nothing when it
// is a directory that can be listed and entered.
std::optional<QString> problem(const QString &directory);

} // namespace ConfigDirectoryCheck
