#pragma once

#include "Models/AuthContext.h"

#include <QProcessEnvironment>
#include <QString>

#include <expected>

// The gcloud context a shell (or a command it runs) gets from its
// environment: what `corvel use` and its kin compare before and after a
// change, and the one line that tells the user what the shell now uses.
namespace ShellContext {

// gcloud's files and the CLOUDSDK_* variables of `environment`, resolved as
// gcloud resolves them; fails with a one-line reason.
std::expected<AuthContext, QString> load(const QProcessEnvironment &environment);

// "configuration prod-eu, project prod-proj-9, account me@example.com", with
// "impersonating SA" when set; a value this shell sets itself is marked "(this
// shell)", since gcloud's own setting no longer reaches it.
QString described(const AuthContext &context);

} // namespace ShellContext
