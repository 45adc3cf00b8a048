/*
 * Stands in for running gcloud: a call is logged, its answer picked, the answer's delay slept out
 * in short steps, and the outcome handed back. The log and the counters change before the first
 * suspension, so calls show up in the order they began even while they overlap.
 */
#include "ScriptedExecutor.h"

#include "CLI/ProcessExecutor.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

QCoro::Task<std::expected<GCloudResult, AppError>> ScriptedExecutor::execute(GCloudCommand command,
                                                                             RunOptions options)
{
    executed.append(command);
    m_runs.append({command, options});
    ++running;
    maxRunning = std::max(maxRunning, running);
    QList<Answer> &turns = m_turns[command];
    // Each call takes its answer, as a copy, before it suspends. Overlapping runs therefore use up
    // the queued turns in call order, and scripting new answers during the wait does not change
    // this one.
    const Answer answer = turns.isEmpty() ? m_answers.value(command, m_default) : turns.takeFirst();

    // Always suspend once, as a real child process does. The wait is cut
    // into short steps so that a time limit or a cancellation can end it.
    QElapsedTimer waited;
    waited.start();
    std::optional<AppError> stopped;
    do {
        const auto left = answer.delay - std::chrono::milliseconds(waited.elapsed());
        // A 12 ms delay sleeps about 5, 5 and 2 ms; a delay of 0 still passes here once.
        co_await QCoro::sleepFor(std::clamp(left, std::chrono::milliseconds(0), 5ms));
        if (options.cancellation && options.cancellation->isCancelled())
            stopped = AppError::cancelled();
        else if (options.timeLimit && waited.elapsed() >= options.timeLimit->count())
            stopped = AppError::timedOut(ProcessExecutor::commandName(command),
                                         ProcessExecutor::timeLimitSeconds(*options.timeLimit));
    } while (!stopped && waited.elapsed() < answer.delay.count());
    // Counted down before the side effect, which therefore sees this call as no longer running.
    --running;
    if (stopped)
        co_return std::unexpected(*stopped);
    if (answer.sideEffect)
        answer.sideEffect();
    std::expected<GCloudResult, AppError> outcome = answer.outcome;
    // As the real executor hands over the bytes a run asked for.
    if (outcome && options.keepsOutputBytes)
        outcome->stdOutBytes = std::exchange(outcome->stdOut, QString()).toUtf8();
    co_return outcome;
}

std::optional<RunOptions> ScriptedExecutor::optionsOfLast(const GCloudCommand &command) const
{
    // Searched from the newest run back, so the first match is the latest.
    for (auto run = m_runs.crbegin(); run != m_runs.crend(); ++run) {
        if (run->first == command)
            return run->second;
    }
    return std::nullopt;
}

char *toString(const GCloudCommand &command)
{
    return QTest::toString(GCloudCommands::arguments(command).join(QLatin1Char(' ')));
}
