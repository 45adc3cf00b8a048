#pragma once

#include <QList>
#include <QString>

#include <expected>

// The project list the tray application saved when it last fetched one
// ($XDG_CACHE_HOME/corvel/projects.json), for completion and checks in the
// terminal, which never run gcloud.
namespace SavedProjects {

struct Entry {
    QString projectId;
    QString name;
};

// Fails with a one-line reason: no list saved yet, or a file that cannot be read.
std::expected<QList<Entry>, QString> read();

// Ten thousand projects take about one megabyte.
constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

} // namespace SavedProjects
