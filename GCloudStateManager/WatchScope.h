#pragma once

#include <QString>

// Which paths below its directories a FileWatcher reports. Paths are absolute
// and clean, as the watcher builds them from the directories it was given.
class WatchScope {
public:
    virtual ~WatchScope() = default;

    // Whether the watch goes down into this directory below a watched one;
    // nothing inside a directory it does not enter is ever seen.
    virtual bool entersDirectory(const QString &path) const = 0;
    // Whether a change of this path (a file, a directory entry, or a watched
    // directory itself) is reported.
    virtual bool counts(const QString &path) const = 0;
};
