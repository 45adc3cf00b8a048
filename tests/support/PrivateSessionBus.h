#pragma once

#include <QString>

// Runs a test on a D-Bus session bus of its own, so that it never talks to
// (or registers names on) the desktop's bus. Call ensure() first thing in
// main(), before any Qt object exists.
namespace PrivateSessionBus {

// Re-executes the program under dbus-run-session unless it already runs
// there. Returns only when it does, or when dbus-run-session is missing.
void ensure(int argc, char **argv);

// Whether this process runs on its own private bus.
bool isActive();

// Why there is no private bus, for QSKIP messages.
QString unavailableReason();

} // namespace PrivateSessionBus
