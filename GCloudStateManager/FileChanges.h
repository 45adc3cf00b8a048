#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>

// What one change notification of a watcher covers: the absolute paths that
// changed (files, or entries of a watched directory), or everything, when the
// watcher cannot tell what changed (events were lost, a watched directory
// appeared or was replaced).
struct FileChanges {
    bool everything = false;
    QSet<QString> paths;

    static FileChanges all() { return FileChanges{.everything = true, .paths = {}}; }
    static FileChanges of(const QSet<QString> &paths)
    {
        return FileChanges{.everything = false, .paths = paths};
    }

    bool isEmpty() const { return !everything && paths.isEmpty(); }
    // Adds what `other` covers to this.
    void merge(const FileChanges &other);

    bool operator==(const FileChanges &) const = default;
};

Q_DECLARE_METATYPE(FileChanges)
