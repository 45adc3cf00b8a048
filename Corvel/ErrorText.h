#pragma once

#include "Models/AppError.h"

#include <QString>

// How the shell's short notices (the notification, the status item's tooltip)
// word an error.
namespace ErrorText {

// The first line of its description, trimmed: gcloud's advice below it is in
// the popup.
QString firstLine(const AppError &error);

} // namespace ErrorText
