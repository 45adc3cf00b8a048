#pragma once

#include "Models/AppError.h"

#include <QString>

#include <expected>
#include <optional>

// Where the lock and the socket of the single instance live: a directory of
// the user's alone (owned by the user, mode 0700), so that no other user can
// take the lock first, answer on the socket in our place, or make either
// impossible by creating the path before us.
namespace RuntimeDirectory {

struct Environment {
    // $XDG_RUNTIME_DIR, absent when unset or empty.
    std::optional<QString> xdgRuntimeDirectory;
    // The user's cache directory ($XDG_CACHE_HOME, else ~/.cache).
    QString cacheDirectory;
    // Keeps the fallbacks of one home shared by several machines apart.
    QString hostName;

    static Environment ofCurrentUser();
};

// $XDG_RUNTIME_DIR when it is such a directory; otherwise
// <cache>/corvel/runtime-<host>, made one if needed. A fallback that exists
// but is not the user's is refused (the reason in one line), never worked
// around with a path in a shared place like /tmp.
std::expected<QString, AppError> locate(const Environment &environment);

// Nothing changed: whether path is a directory (not a link) of the user's
// alone, and why not.
std::expected<void, AppError> check(const QString &path);

// Makes path such a directory: creates it (mode 0700, its parents as usual)
// when missing and narrows the mode of one of the user's own that others can
// enter; one that is not a directory or belongs to another user is refused.
std::expected<void, AppError> ensure(const QString &path);

} // namespace RuntimeDirectory
