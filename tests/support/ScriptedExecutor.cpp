#include "ScriptedExecutor.h"

#include <QCoroTimer>

QCoro::Task<std::expected<GCloudResult, AppError>> ScriptedExecutor::execute(GCloudCommand command)
{
    executed.append(command);
    ++running;
    const Answer answer = m_answers.value(command, m_default);
    // Always suspend once, as a real child process does.
    co_await QCoro::sleepFor(answer.delay);
    if (answer.sideEffect)
        answer.sideEffect();
    --running;
    co_return answer.outcome;
}
