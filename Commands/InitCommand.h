#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// `corvel init bash|zsh|fish`: prints the shell integration to load from the
// shell's start-up file: the prompt segment $CORVEL_PROMPT, kept up to date
// before each prompt, and the `corvel use`, `corvel project` and
// `corvel account` commands that change this shell's gcloud context.
namespace InitCommand {

int run(const QStringList &arguments);

// The integration for one shell, calling `program` and keeping its stamps in
// `stampDirectory`; absent for a shell it does not know.
std::optional<QString> script(const QString &shell, const QString &program,
                              const QString &stampDirectory);

} // namespace InitCommand
