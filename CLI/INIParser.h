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
// a key wins. Section names are taken as written between the brackets, blanks
// included ("[ core ]" is not "core"), up to the line's last "]"; "[]" is no
// header. Values are interpolated as gcloud's
// configparser does: "%%" reads as "%" (how gcloud writes "%") and
// "%(account)s" as the value of the key "account" of the same section or of
// [DEFAULT]; a value gcloud would fail on ("%x", a missing key, a loop) is
// left as written, "%%" read as "%".
Sections parse(const QString &text);

} // namespace INIParser
