#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's log categories, each declared here and nowhere else. Messages
// go to standard error (the journal, for a desktop session). Failures are
// warnings and changes worth a line in a bug report are info, both shown by
// default; the detail of normal operation is debug, shown with --verbose or
// QT_LOGGING_RULES="corvel.*.debug=true". Nothing logged may hold a token, a
// key or any other credential: gcloud's standard output is never logged.
Q_DECLARE_LOGGING_CATEGORY(lcGCloud) // corvel.gcloud: runs of gcloud
Q_DECLARE_LOGGING_CATEGORY(lcFiles)  // corvel.files: reading gcloud's files and our own
Q_DECLARE_LOGGING_CATEGORY(lcState)  // corvel.state: reloads and the active context
Q_DECLARE_LOGGING_CATEGORY(lcTray)   // corvel.tray: the tray host and the status item

namespace Logging {

// Debug output of every corvel.* category (--verbose). QT_LOGGING_RULES, read
// after these rules, still has the last word.
void setVerbose();

// gcloud's error stream cut to the one line that says what went wrong: the
// first "ERROR:" line, else the last line that is not blank. The query of any
// address in it is dropped, since a sign-in address carries one-time values.
// At most summaryLength characters (then "..." ends it), and inert
// (InertText::oneLine): a log line is read on a terminal too.
QString errorSummary(const QString &stdErr);
inline constexpr qsizetype summaryLength = 500;

} // namespace Logging
