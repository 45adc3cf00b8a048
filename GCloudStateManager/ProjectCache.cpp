/*
 * Saves one account's project list as JSON and reads it back. Saving builds the document with Qt's
 * JSON classes and swaps it in through a temporary file; loading reads the bytes with a size
 * limit, decodes them with simdjson and then compares the account. Decoding is all or nothing: one
 * malformed project rejects the whole list. The only state is the path, so each load reads the
 * file anew.
 */
#include "GCloudStateManager/ProjectCache.h"

#include "Models/LocalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <simdjson.h>

namespace {

// Used for writing only. decode() spells the same names as literals, so a key must change in both
// places, or saved lists would no longer load.
const QString accountKey = QStringLiteral("account");
const QString fetchedAtKey = QStringLiteral("fetchedAt");
const QString projectsKey = QStringLiteral("projects");
const QString idKey = QStringLiteral("projectId");
const QString nameKey = QStringLiteral("name");
const QString numberKey = QStringLiteral("projectNumber");

QString text(std::string_view view)
{
    // Copies the characters: the view points into the parser's memory, which is gone once decode()
    // returns.
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// A string member of the object, or nothing when it is missing or of another type.
std::optional<QString> stringAt(simdjson::dom::object object, std::string_view key)
{
    std::string_view value;
    // simdjson carries the error of a missing key through get_string(), so this one test covers
    // both a missing member and one of another type.
    if (object[key].get_string().get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return text(value);
}

std::optional<ProjectCaching::Entry> decode(const QByteArray &bytes)
{
    // Owns the parsed document. The root, the list and the string views all point into it, so it
    // must outlive them.
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    // The false tells simdjson not to copy the input into a padded buffer. It may then read up to
    // SIMDJSON_PADDING bytes past the end, so the caller must provide that room; load() asks for
    // it when reading.
    if (parser.parse(bytes.constData(), size_t(bytes.size()), false).get_object().get(root) !=
        simdjson::SUCCESS)
        return std::nullopt;
    const auto account = stringAt(root, "account");
    const auto fetchedAt = stringAt(root, "fetchedAt");
    simdjson::dom::array list;
    if (!account || !fetchedAt || root["projects"].get_array().get(list) != simdjson::SUCCESS)
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(*fetchedAt, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;

    ProjectCaching::Entry entry{.account = *account, .fetchedAt = time.toUTC(), .projects = {}};
    entry.projects.reserve(qsizetype(list.size()));
    for (const simdjson::dom::element element : list) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        const auto id = stringAt(object, "projectId");
        const auto name = stringAt(object, "name");
        if (!id || !name)
            return std::nullopt;
        std::optional<QString> number;
        // Only an absent number is accepted as none. A present one must be a string:
        // "projectNumber": 123 without quotes, or null, rejects the list.
        const auto numberField = object["projectNumber"];
        if (numberField.error() != simdjson::NO_SUCH_FIELD) {
            number = stringAt(object, "projectNumber");
            if (!number)
                return std::nullopt;
        }
        // Pins and last use are not in the file, so they get neutral values here.
        entry.projects.append(Project{.id = *id,
                                      .name = *name,
                                      .projectNumber = number,
                                      .isPinned = false,
                                      .lastUsed = std::nullopt});
    }
    return entry;
}

} // namespace

ProjectCache::ProjectCache(QString filePath) : m_filePath(std::move(filePath)) {}

QString ProjectCache::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/corvel/projects.json");
}

std::optional<ProjectCaching::Entry> ProjectCache::load(const QString &account) const
{
    // Missing, not a regular file (a FIFO would block), too large to be ours
    // or unreadable: no saved list.
    const auto bytes = LocalFile::read(m_filePath, maximumFileSize, simdjson::SIMDJSON_PADDING);
    if (!bytes)
        return std::nullopt;
    // The account is compared only after the whole file has decoded, so a damaged file and another
    // account's list give the same empty result.
    auto entry = decode(*bytes);
    // Another account sees other projects: its list is not this one's.
    if (!entry || entry->account != account)
        return std::nullopt;
    return entry;
}

std::expected<void, AppError> ProjectCache::save(const Entry &entry)
{
    QJsonArray projects;
    for (const Project &project : entry.projects) {
        QJsonObject object{{idKey, project.id}, {nameKey, project.name}};
        if (project.projectNumber)
            object.insert(numberKey, *project.projectNumber);
        projects.append(object);
    }
    // Qt::ISODate has whole seconds: a time of 14:05:00.750 is saved as 14:05:00Z, so an entry
    // read back can differ slightly from the one saved.
    const QJsonObject root{
        {accountKey, entry.account},
        {fetchedAtKey, entry.fetchedAt.toUTC().toString(Qt::ISODate)},
        {projectsKey, projects},
    };
    const QByteArray content = QJsonDocument(root).toJson(QJsonDocument::Compact);

    const QString directory = QFileInfo(m_filePath).absolutePath();
    // QSaveFile does not create folders, so the parent must exist first. mkpath() also succeeds
    // when it is already there.
    if (!QDir().mkpath(directory))
        return std::unexpected(AppError::unknown(
            QCoreApplication::translate("ProjectCache",
                                        "Could not create the folder %1 for the project list")
                .arg(directory)));
    // Writes go to a temporary file that replaces the target only in commit(). On an earlier
    // return the destructor discards it, and the old list stays.
    QSaveFile file(m_filePath);
    // Unbuffered, so that a short write (a full disk) shows here: through
    // the buffer, QSaveFile would commit the part that was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(content) != content.size() || !file.commit())
        return std::unexpected(AppError::unknown(
            QCoreApplication::translate("ProjectCache", "Could not save the project list to %1: %2")
                .arg(m_filePath, file.errorString())));
    return {};
}
