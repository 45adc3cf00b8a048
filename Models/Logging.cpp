/*
 * Defines the log categories and reduces an error stream to one short line: choose the line, drop
 * address queries, cut, then escape.
 */
#include "Models/Logging.h"

#include "Models/InertText.h"

#include <QRegularExpression>
#include <QStringList>

// Info and above by default: a quiet log in normal operation.
Q_LOGGING_CATEGORY(lcGCloud, "corvel.gcloud", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "corvel.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcState, "corvel.state", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTray, "corvel.tray", QtInfoMsg)

namespace Logging {

void setVerbose()
{
    QLoggingCategory::setFilterRules(QStringLiteral("corvel.*.debug=true"));
}

QString errorSummary(const QString &stdErr)
{
    const QStringList lines = stdErr.split(u'\n', Qt::SkipEmptyParts);
    QString summary;
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QStringLiteral("ERROR:"))) {
            summary = line.trimmed();
            break;
        }
        // Each later line that is not blank overwrites the summary, so without an "ERROR:" line
        // the last one remains.
        if (!line.trimmed().isEmpty())
            summary = line.trimmed();
    }
    // The group stops before the first ? or #, and everything from there to the next whitespace is
    // replaced.
    static const QRegularExpression query(QStringLiteral("(https?://[^\\s?#]*)[?#]\\S*"));
    summary.replace(query, QStringLiteral("\\1?..."));
    if (summary.size() > summaryLength)
        summary = summary.left(summaryLength) + QStringLiteral("...");
    // Escaping after the cut means no escape is split in half.
    return InertText::oneLine(summary);
}

} // namespace Logging
