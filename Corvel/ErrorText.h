#pragma once

#include "Models/AppError.h"

#include <QString>

// How the shell's short notices (the notification, the status item's tooltip)
// word an error.
namespace ErrorText {

// One line: gcloud's ERROR line for a failed run, else the first line of the
// description; gcloud's advice below it is behind the popup's Details.
QString firstLine(const AppError &error);
// The same of a headline kept as text (a credential check's): its first line,
// without the command gcloud opens its errors with ("(gcloud.auth.
// print-access-token) "), which tells a reader nothing.
QString firstLine(const QString &headline);

} // namespace ErrorText
