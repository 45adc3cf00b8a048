#pragma once

#include <QString>

// Expands a leading "~" the way shells and file dialogs do: "~" alone or
// followed by "/" becomes the home directory, "~name" becomes the home
// directory of the user "name" (left unchanged when there is no such user).
// Any other text, including a "~" further in, is returned unchanged.
namespace TildeExpansion {

// Uses the current user's home directory.
QString expand(const QString &path);
// Uses the given home directory for "~" and "~/..." (tests pass a fake one).
QString expand(const QString &path, const QString &homeDirectory);

} // namespace TildeExpansion
