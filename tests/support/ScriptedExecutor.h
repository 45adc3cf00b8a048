#pragma once

#include "CLI/GCloudExecutor.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <functional>

// A GCloudExecutor for tests: records every command it is given, in order,
// and answers from a table (falling back to a default answer, success with no
// output). An answer may take time, and may change files first, as gcloud
// would, before it completes. A run's time limit and cancellation end its
// wait as they end a real run: with timedOut or cancelled, and no side effect.
class ScriptedExecutor : public GCloudExecutor {
public:
    struct Answer {
        std::expected<GCloudResult, AppError> outcome = GCloudResult{};
        std::chrono::milliseconds delay{0};
        // Runs just before the answer completes (e.g. writes gcloud's files).
        std::function<void()> sideEffect = {};
    };

    static Answer success(const QString &stdOut = {})
    {
        return {.outcome = GCloudResult{0, stdOut, {}}};
    }
    static Answer exit(int32_t code, const QString &stdErr)
    {
        return {.outcome = GCloudResult{code, {}, stdErr}};
    }
    static Answer failure(const AppError &error) { return {.outcome = std::unexpected(error)}; }
    // A gcloud that never answers (until its time limit or a cancellation).
    static Answer never() { return {.outcome = GCloudResult{}, .delay = std::chrono::hours(24)}; }

    void answer(const GCloudCommand &command, Answer answer)
    {
        m_answers.insert(command, std::move(answer));
    }
    void answerByDefault(Answer answer) { m_default = std::move(answer); }
    // Answers for the next calls of a command, one per call, used before the
    // table; e.g. two overlapping runs of one command that end differently.
    void answerInTurn(const GCloudCommand &command, QList<Answer> answers)
    {
        m_turns[command].append(std::move(answers));
    }

    using GCloudExecutor::execute;
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command,
                                                               RunOptions options) override;

    // Every command given so far, in the order the calls started.
    QList<GCloudCommand> executed;
    // How many calls have started but not yet completed, and the most at once.
    int running = 0;
    int maxRunning = 0;

    int count(const GCloudCommand &command) const { return int(executed.count(command)); }
    // The options the last run of a command came with; nothing before its first run.
    std::optional<RunOptions> optionsOfLast(const GCloudCommand &command) const;

private:
    QHash<GCloudCommand, Answer> m_answers;
    QHash<GCloudCommand, QList<Answer>> m_turns;
    Answer m_default;
    QList<std::pair<GCloudCommand, RunOptions>> m_runs;
};

// Lets QCOMPARE print commands as their argument vectors.
char *toString(const GCloudCommand &command);
