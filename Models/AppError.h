#pragma once

#include <QString>

#include <cstdint>
#include <variant>

// The one error type of the system. Each case carries what its one-line
// display text needs.
class AppError {
public:
    struct CommandFailed {
        int32_t exitCode = 0;
        QString stderrText;
        bool operator==(const CommandFailed &) const = default;
    };
    struct ConfigFileUnreadable {
        QString path;
        bool operator==(const ConfigFileUnreadable &) const = default;
    };
    struct ParseError {
        QString detail;
        bool operator==(const ParseError &) const = default;
    };
    struct Unknown {
        QString message;
        bool operator==(const Unknown &) const = default;
    };
    struct GCloudNotFound {
        bool operator==(const GCloudNotFound &) const = default;
    };
    // A run stopped because gcloud gave no answer within its time limit.
    struct TimedOut {
        QString command; // "gcloud projects list"
        int seconds = 0;
        bool operator==(const TimedOut &) const = default;
    };
    // A run the user stopped (a sign-in given up); nothing to report.
    struct Cancelled {
        bool operator==(const Cancelled &) const = default;
    };
    using Case = std::variant<CommandFailed, ConfigFileUnreadable, ParseError, Unknown,
                              GCloudNotFound, TimedOut, Cancelled>;

    static AppError commandFailed(int32_t exitCode, const QString &stderrText);
    static AppError configFileUnreadable(const QString &path);
    static AppError parseError(const QString &detail);
    static AppError unknown(const QString &message);
    static AppError gcloudNotFound();
    static AppError timedOut(const QString &command, int seconds);
    static AppError cancelled();

    const Case &value() const { return m_case; }
    template <typename T> bool is() const { return std::holds_alternative<T>(m_case); }
    template <typename T> const T *as() const { return std::get_if<T>(&m_case); }

    // The whole text the user can read.
    QString errorDescription() const;
    // The line to read first. For a failed gcloud command that is its ERROR
    // line, without the marker: gcloud's stderr often opens with WARNING
    // lines that say nothing about the failure. At most 300 characters (then
    // an ellipsis): gcloud's debug output can hold lines of megabytes.
    QString headline() const;
    // The whole text, as the error banner's details show it: for a failed
    // gcloud command, gcloud's own output starts on a line of its own.
    QString details() const;

    bool operator==(const AppError &) const = default;

private:
    QString wholeHeadline() const;

    explicit AppError(Case value) : m_case(std::move(value)) {}
    Case m_case;
};
