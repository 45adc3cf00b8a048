#pragma once

#include "GCloudStateManager/ContextTemplate.h"

#include <QString>
#include <QStringList>

class Preferences;

// `corvel status --prompt STAMP`, what the shell integration runs when
// something may have changed: prints the label on the first line and then
// the files it depends on, one a line (the shell tests those against the
// stamp before each prompt), and dates the stamp with the start of the read.
// A failure is one line on standard error and an empty label, with the files
// still listed: the prompt draws, and the message comes again only once
// something changes. No gcloud directory yet is no failure (gcloud has not
// run yet): the label is empty, and the nearest folder above it is watched
// for its arrival.
namespace StatusPrompt {

// The label when the shell asks for none: the label of the context rule that
// applies, if any, then "configuration:project".
inline const QString defaultFormat = QStringLiteral("{rule} {configuration}:{project}");

int run(const QString &stampPath, const ContextTemplate &format);

// The context rule in Corvel's settings that applies to the context, for a
// label that shows one (--prompt and --format alike).
std::optional<ContextRuleMatch> ruleFor(const AuthContext &context, const Preferences &preferences);

// The environment variables the answer depends on: the shell asks again when
// one of them is set, changed or unset.
QStringList variables();

} // namespace StatusPrompt
