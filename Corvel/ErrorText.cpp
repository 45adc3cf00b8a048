#include "Corvel/ErrorText.h"

#include <QRegularExpression>

namespace ErrorText {

QString firstLine(const AppError &error)
{
    // For a failed gcloud run, its ERROR line: the exit status says nothing.
    return firstLine(error.headline());
}

QString firstLine(const QString &headline)
{
    // gcloud's "(gcloud.group.command) ", or "(gcloud) " where it could not
    // tell which command was meant.
    static const QRegularExpression command(QStringLiteral("\\A\\(gcloud(?:\\.[\\w-]+)*\\)\\s+"));
    QString line = headline.section(u'\n', 0, 0).trimmed();
    line.remove(command);
    return line;
}

} // namespace ErrorText
