#pragma once

#include <QStringList>

// `corvel popup [--screenshot FILE]`: a development command that shows the
// popup in a window of its own, wired to the real gcloud directory, gcloud and
// preferences. With --screenshot it waits for the first reload, saves the
// window as a PNG and exits. Returns the process exit code.
namespace PopupCommand {
int run(int &argc, char **argv, const QStringList &arguments);
}
