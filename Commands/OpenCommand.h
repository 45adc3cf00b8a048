#pragma once

#include <QStringList>

// `corvel open [PATH] [--print]`: the Cloud Console on the project this
// shell's gcloud uses, as its account, opened with the desktop's URL handler
// (xdg-open) or printed. Reads gcloud's files and environment; never runs gcloud.
namespace OpenCommand {
int run(const QStringList &arguments);
}
