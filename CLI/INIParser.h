#pragma once

#include <QMap>
#include <QString>

// gcloud's INI-style property files: sections of key = value lines.
namespace INIParser {

using Section = QMap<QString, QString>;
using Sections = QMap<QString, Section>;

// Never fails: lines it cannot use are skipped. Keys before any header go to
// the section "". Lookups are case-sensitive; the last occurrence of a key wins.
Sections parse(const QString &text);

} // namespace INIParser
