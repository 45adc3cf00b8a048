#pragma once

#include <QStringList>

// `corvel use`, `corvel project`, `corvel account` and `corvel impersonate`:
// the program's side of switching the gcloud context. The shell integration
// (`corvel init`) changes the shell's own variable once `--shell NAME` has
// accepted the name and the context rules have let it; with `--global NAME`
// the program has gcloud make the change for every shell. Without a name each
// lists the choices and marks the one in use.
namespace SwitchCommand {
int runUse(const QStringList &arguments);
int runProject(const QStringList &arguments);
int runAccount(const QStringList &arguments);
int runImpersonate(const QStringList &arguments);
} // namespace SwitchCommand
