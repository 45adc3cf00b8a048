#pragma once

#include "Models/Project.h"

#include <QList>
#include <QString>

#include <expected>

// The project list the tray application saved for the account gcloud uses in
// this terminal, for completion and checks there; gcloud is never run.
namespace SavedProjectList {

// Fails with a one-line reason: no account is set, or no list was saved for it.
std::expected<QList<Project>, QString> forThisTerminal();

} // namespace SavedProjectList
