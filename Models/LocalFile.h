#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// Reads the small files of gcloud's directories and Corvel's own (its
// preferences, the saved project list, the autostart entry) without ever blocking or
// growing without bound: a FIFO, device, socket or directory where a file
// should be is refused before anything is read (a FIFO would block the read
// forever, /dev/zero would fill memory), and no file is read past a limit.
namespace LocalFile {

enum class Failure { missing, notRegular, tooLarge, unreadable };

// For INI, JSON and name files: gcloud's own are a few KB.
inline constexpr qint64 textLimit = 4 * 1024 * 1024;

// The whole file, when it is a regular file of at most `limit` bytes. The
// answer has room for `spareCapacity` more bytes past its end without a copy
// (simdjson reads a few bytes past what it parses).
std::expected<QByteArray, Failure> read(const QString &path, qint64 limit = textLimit,
                                        qsizetype spareCapacity = 0);
// The same checks without reading, for files another library opens.
std::expected<void, Failure> check(const QString &path, qint64 limit);

// What the user is told after the file's path ("not a regular file", "larger
// than 4 MiB"); absent for failures that are told by the path alone.
std::optional<QString> reason(Failure failure, qint64 limit);

} // namespace LocalFile
