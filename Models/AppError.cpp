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

QString AppError::errorDescription() const
{
    struct Describe {
        QString operator()(const CommandFailed &e) const
        {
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
        QString operator()(const Unknown &e) const { return e.message; }
        QString operator()(const GCloudNotFound &) const
        {
            return QStringLiteral("gcloud CLI not found. Please install the Google Cloud SDK.");
        }
    };
    return std::visit(Describe{}, m_case);
}
