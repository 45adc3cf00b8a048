#pragma once

// The tray application, corvel's default command: one instance per user, no
// window at start, only the status item. Returns the process exit code.
namespace TrayApplication {
int run(int &argc, char **argv);
}
