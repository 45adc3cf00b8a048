#pragma once

#include <QString>

#include <optional>

// Where a gcloud installation keeps its installation-wide properties. gcloud
// takes as its root the nearest directory above its own code that holds
// ".install" (for the Debian package, /usr/bin/gcloud leads to
// /usr/lib/google-cloud-sdk), and reads "properties" there below the active
// configuration's own file.
namespace GCloudInstallation {

// The first executable "gcloud" in a search path (the PATH variable's value),
// in its absolute directories only.
std::optional<QString> findOnPath(const QString &searchPath);
// The installation root of a gcloud executable, symbolic links resolved.
std::optional<QString> root(const QString &gcloudExecutable);
// root()/properties, or absent when the executable belongs to no installation.
std::optional<QString> propertiesFile(const QString &gcloudExecutable);

} // namespace GCloudInstallation
