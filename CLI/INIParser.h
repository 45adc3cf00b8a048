#pragma once

#include <QMap>
#include <QString>

// gcloud's INI-style property files, read as gcloud reads them (Python's
// configparser): sections of "key = value" or "key: value" lines, where a line
// indented deeper than its key line continues the value on a new line (that
// is how gcloud writes a value holding a newline).
namespace INIParser {

using Section = QMap<QString, QString>;
using Sections = QMap<QString, Section>;

// Never fails: lines it cannot use are skipped, where gcloud would refuse the
// whole file. Keys before any header go to the section "". Section names are
// case-sensitive; keys are lower-cased, as gcloud does; the last occurrence of
// a key wins. "%%" in a value reads as "%", which is how gcloud writes "%".
Sections parse(const QString &text);

} // namespace INIParser
