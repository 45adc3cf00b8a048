#pragma once

#include <QStringList>

// `corvel status [--json | --format TEMPLATE]`: prints the active gcloud
// context read from gcloud's files and environment (gcloud itself is not run).
// Returns the process exit code.
namespace StatusCommand {
int run(const QStringList &arguments);
}
