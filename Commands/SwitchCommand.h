#pragma once

#include <QStringList>

// `corvel use`, `corvel project` and `corvel account`: the program's side of
// switching the gcloud context. The shell integration (`corvel init`) changes
// the shell's own variable after `--check NAME` has accepted the name; with
// `--global NAME` the program has gcloud make the change for every shell.
namespace SwitchCommand {
int runUse(const QStringList &arguments);
int runProject(const QStringList &arguments);
int runAccount(const QStringList &arguments);
} // namespace SwitchCommand
