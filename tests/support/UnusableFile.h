#pragma once

#include <QString>

// What may stand in the place of a file Corvel reads of its own (the
// settings) and must be refused at once: a FIFO, which opening would wait on
// for good; a directory; a 2 GB file, which would be read whole.
namespace UnusableFile {

// The columns "kind" and "reason" (as the refusal words it), a row per kind.
void addRows();
// Puts a file of that kind at `path`; false when it could not.
bool make(const QString &path, const QString &kind);

} // namespace UnusableFile
