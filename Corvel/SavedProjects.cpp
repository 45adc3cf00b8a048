/*
 * Reads the cached projects.json into pairs of id and name. read() takes the location from path(),
 * turns away a missing, irregular or oversized file before opening it, then parses the content in
 * one go.
 */
#include "Corvel/SavedProjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SavedProjects {

namespace {

QString path()
{
    // An unset, empty or relative XDG_CACHE_HOME gives way to ~/.cache.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.startsWith(u'/'))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/corvel/projects.json");
}

} // namespace

std::expected<QList<Entry>, QString> read()
{
    const QString file = path();
    const QFileInfo info(file);
    if (!info.exists())
        return std::unexpected(QStringLiteral("no project list yet: the tray application saves "
                                              "one when it has fetched the projects"));
    // Completion must not hang on a FIFO or read a runaway file.
    if (!info.isFile() || info.size() > maximumFileSize)
        return std::unexpected(file + QStringLiteral(" is not a project list"));
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read ") + file);
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll());
    if (!document.isObject())
        return std::unexpected(file + QStringLiteral(" is not a project list"));
    QList<Entry> entries;
    // A "projects" value that is missing or no array converts to an empty array, so the result is
    // an empty list, not an error.
    for (const QJsonValue &project : document[QStringLiteral("projects")].toArray()) {
        // A missing or non-string id reads as empty and drops the entry; a missing name does not,
        // and stays empty.
        const QString id = project[QStringLiteral("projectId")].toString();
        if (!id.isEmpty())
            entries.append({id, project[QStringLiteral("name")].toString()});
    }
    return entries;
}

} // namespace SavedProjects
