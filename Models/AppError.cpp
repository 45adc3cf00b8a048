/*
 * Represents a failure as one of several cases, each with its own data, and words it at three
 * lengths. The static functions build the cases; errorDescription() visits the one held and gives
 * its full sentence. headline() is meant for a banner: it picks the telling lines out of a failed
 * command's stderr and limits their length, while details() keeps that output whole. For the other
 * cases both rest on errorDescription().
 */
#include "Models/AppError.h"

#include <QCoreApplication>
#include <QStringList>

AppError AppError::commandFailed(int32_t exitCode, const QString &stderrText)
{
    return AppError(CommandFailed{exitCode, stderrText});
}

AppError AppError::configFileUnreadable(const QString &path)
{
    return AppError(ConfigFileUnreadable{path});
}

AppError AppError::parseError(const QString &detail)
{
    return AppError(ParseError{detail});
}

AppError AppError::unknown(const QString &message)
{
    return AppError(Unknown{message});
}

AppError AppError::gcloudNotFound()
{
    return AppError(GCloudNotFound{});
}

AppError AppError::timedOut(const QString &command, int seconds)
{
    return AppError(TimedOut{command, seconds});
}

AppError AppError::cancelled()
{
    return AppError(Cancelled{});
}

QString AppError::errorDescription() const
{
    // std::visit needs an overload for each case, so a case added to the variant without one here
    // does not compile.
    struct Describe {
        QString operator()(const CommandFailed &e) const
        {
            // The command's output is appended after arg() has run, so a "%1" inside it is not
            // replaced.
            return QCoreApplication::translate("AppError", "gcloud command failed (exit %1): ")
                       .arg(e.exitCode) +
                   e.stderrText;
        }
        QString operator()(const ConfigFileUnreadable &e) const
        {
            return QCoreApplication::translate("AppError", "Could not read config file: ") + e.path;
        }
        QString operator()(const ParseError &e) const
        {
            return QCoreApplication::translate("AppError", "Failed to parse gcloud output: ") +
                   e.detail;
        }
        QString operator()(const Unknown &e) const { return e.message; }
        QString operator()(const GCloudNotFound &) const
        {
            return QCoreApplication::translate(
                "AppError", "gcloud CLI not found. Please install the Google Cloud SDK.");
        }
        QString operator()(const TimedOut &e) const
        {
            return QCoreApplication::translate(
                       "AppError", "%1 did not answer within %2 seconds and was stopped.")
                .arg(e.command)
                .arg(e.seconds);
        }
        QString operator()(const Cancelled &) const
        {
            return QCoreApplication::translate("AppError", "The gcloud run was cancelled.");
        }
    };
    return std::visit(Describe{}, m_case);
}

namespace {

// What a banner lays out of a headline: two lines' worth is shown, the rest
// only costs time to measure and elide.
constexpr qsizetype headlineLength = 300;

QString bounded(const QString &line)
{
    // The limit counts UTF-16 units, and the ellipsis comes on top: a line of 300 stays whole, one
    // of 301 becomes 300 plus the ellipsis.
    return line.size() > headlineLength ? line.left(headlineLength) + QChar(0x2026) : line;
}

} // namespace

QString AppError::headline() const
{
    return bounded(wholeHeadline());
}

// Only a failed command has output to search. The first ERROR block wins, then the first line with
// text, then the exit code.
QString AppError::wholeHeadline() const
{
    const auto *failed = as<CommandFailed>();
    if (!failed)
        return errorDescription();
    const QStringList lines = failed->stderrText.split(QLatin1Char('\n'));
    const auto isMarked = [](const QString &line, QLatin1StringView marker) {
        return line.trimmed().startsWith(marker);
    };
    const QLatin1StringView errorMarker("ERROR:");
    // The ERROR line and the lines that continue it, up to a blank line.
    for (qsizetype first = 0; first < lines.size(); ++first) {
        if (!isMarked(lines.at(first), errorMarker))
            continue;
        // The marker is dropped, so the list starts with the message alone and is never empty,
        // which last() below relies on.
        QStringList message{lines.at(first).trimmed().mid(errorMarker.size()).trimmed()};
        qsizetype next = first + 1;
        // The index is declared outside the loop because the search for the command below goes on
        // from where this one stops.
        for (; next < lines.size(); ++next) {
            const QString line = lines.at(next).trimmed();
            // gcloud's advice ("Please run: $ gcloud auth login") is no part of
            // what went wrong.
            if (line.isEmpty() || isMarked(line, errorMarker) ||
                isMarked(line, QLatin1StringView("WARNING:")) ||
                isMarked(line, QLatin1StringView("Please run")) ||
                isMarked(line, QLatin1StringView("Please retry your command")))
                break;
            message.append(line);
        }
        // An ERROR line that ends in "Please run:" is about the command below
        // it and the line after that ("to complete reauthentication.").
        if (message.last().endsWith(u':')) {
            // For "ERROR: Reauthentication failed. Please run:", a blank line, "$ gcloud auth
            // login", a blank line and "to complete reauthentication.", the result is
            // "Reauthentication failed. Please run: gcloud auth login to complete
            // reauthentication." Blank lines are skipped without counting towards the two, and the
            // shell prompt is cut off.
            for (int taken = 0; next < lines.size() && taken < 2; ++next) {
                QString line = lines.at(next).trimmed();
                if (line.startsWith(QLatin1StringView("$ ")))
                    line = line.mid(2);
                if (line.isEmpty())
                    continue;
                message.append(line);
                ++taken;
            }
        }
        // Returning inside the outer loop leaves any later ERROR lines to details().
        return message.join(QLatin1Char(' '));
    }
    // No ERROR line: the first line that says anything.
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    // Reached when stderr is empty or holds only white space, so that the headline still says
    // something.
    return QCoreApplication::translate("AppError", "gcloud command failed (exit %1)")
        .arg(failed->exitCode);
}

QString AppError::details() const
{
    const auto *failed = as<CommandFailed>();
    if (!failed)
        return errorDescription();
    // Unlike headline(), this neither picks lines nor shortens them, and the output starts on a
    // line of its own so that its layout is kept.
    return QCoreApplication::translate("AppError", "gcloud command failed (exit %1)")
               .arg(failed->exitCode) +
           QStringLiteral(":\n") + failed->stderrText;
}
