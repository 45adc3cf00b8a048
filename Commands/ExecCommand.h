#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

// `corvel exec CONFIGURATION [--project ID] [--account EMAIL] [--impersonate
// SA] -- COMMAND...`: runs one command in a fixed gcloud context, whatever
// happens to the active configuration meanwhile. Every value is set in the
// variables gcloud reads before its files, and the project also in
// GOOGLE_CLOUD_PROJECT for the client libraries; the command then replaces
// this process (no shell: its words are passed as they are), so its exit
// status is the command's.
namespace ExecCommand {

int run(const QStringList &arguments);

// What the context asks for, resolved.
struct Pins {
    QString configuration;
    std::optional<QString> project = std::nullopt;
    std::optional<QString> account = std::nullopt;
    std::optional<QString> impersonate = std::nullopt;
};

// `environment` with the pins in place: a value not pinned is removed, so
// none of this shell's own choices leak into the command.
QProcessEnvironment pinned(QProcessEnvironment environment, const Pins &pins);

} // namespace ExecCommand
