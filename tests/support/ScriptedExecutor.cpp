#include "ScriptedExecutor.h"

#include <QCoroTimer>
#include <QTest>

#include <algorithm>

QCoro::Task<std::expected<GCloudResult, AppError>> ScriptedExecutor::execute(GCloudCommand command)
{
    executed.append(command);
    ++running;
    maxRunning = std::max(maxRunning, running);
    QList<Answer> &turns = m_turns[command];
    const Answer answer = turns.isEmpty() ? m_answers.value(command, m_default) : turns.takeFirst();
    // Always suspend once, as a real child process does.
    co_await QCoro::sleepFor(answer.delay);
    if (answer.sideEffect)
        answer.sideEffect();
    --running;
    co_return answer.outcome;
}

char *toString(const GCloudCommand &command)
{
    return QTest::toString(GCloudCommands::arguments(command).join(QLatin1Char(' ')));
}
