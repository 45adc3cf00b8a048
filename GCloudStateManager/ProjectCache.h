#pragma once

#include "GCloudStateManager/ProjectCaching.h"

// The project list in a JSON file of its own, by default
// $XDG_CACHE_HOME/corvel/projects.json:
//
//   {"account": "me@example.com", "fetchedAt": "2026-12-18T14:05:00Z",
//    "projects": [{"projectId": "p1", "name": "Project One", "projectNumber": "123"}]}
//
// ("projectNumber" is left out when gcloud gave none). Written whole through
// a temporary file, so a reader never sees half of one. A file that is not
// exactly this shape is taken for no list and replaced by the next save.
class ProjectCache : public ProjectCaching {
public:
    explicit ProjectCache(QString filePath = defaultFilePath());

    std::optional<Entry> load(const QString &account) const override;
    std::expected<void, AppError> save(const Entry &entry) override;

    QString filePath() const { return m_filePath; }
    static QString defaultFilePath();

    // A cache beyond this size is taken for a damaged one (ten thousand
    // projects take about one megabyte).
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

private:
    QString m_filePath;
};
