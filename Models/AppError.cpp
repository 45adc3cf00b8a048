/*
 * Builds errors and turns them into display text. The constructor is private, so a new error comes
 * from one of the factories, each of which wraps its own case struct in the variant.
 * errorDescription later visits that variant and picks the text by the case it holds.
 */
#include "Models/AppError.h"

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
    // One overload per case: std::visit does not compile if a case of the variant has no matching
    // overload, so a new case needs its text here.
    struct Describe {
        QString operator()(const CommandFailed &e) const
        {
            // The error output is appended after the formatting, so a "%1" inside it is kept
            // literally. Exit code 1 with "denied" gives "gcloud command failed (exit 1): denied".
            return QStringLiteral("gcloud command failed (exit %1): ").arg(e.exitCode) +
                   e.stderrText;
        }
        QString operator()(const ConfigFileUnreadable &e) const
        {
            return QStringLiteral("Could not read config file: ") + e.path;
        }
        QString operator()(const ParseError &e) const
        {
            return QStringLiteral("Failed to parse gcloud output: ") + e.detail;
        }
        // Shown without a prefix, so the message has to be a complete text by itself.
        QString operator()(const Unknown &e) const { return e.message; }
        QString operator()(const GCloudNotFound &) const
        {
            return QStringLiteral("gcloud CLI not found. Please install the Google Cloud SDK.");
        }
        QString operator()(const TimedOut &e) const
        {
            return QStringLiteral("%1 did not answer within %2 seconds and was stopped.")
                .arg(e.command)
                .arg(e.seconds);
        }
        QString operator()(const Cancelled &) const
        {
            return QStringLiteral("The gcloud run was cancelled.");
        }
    };
    return std::visit(Describe{}, m_case);
}
