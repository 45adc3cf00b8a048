#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <source_location>
#include <type_traits>

// Runs the event loop until a coroutine task finishes, like QCoro::waitFor,
// but never longer than `limit`: a task that never finishes aborts the suite
// within seconds, naming where it was awaited, instead of hanging it until
// CTest's timeout. Aborting is deliberate: the unfinished task still points
// into the test's locals, so the suite cannot safely go on.
namespace AwaitTaskDetail {

inline constexpr std::chrono::milliseconds defaultLimit = std::chrono::seconds(10);

template <typename T> struct Outcome {
    std::optional<T> value;
    bool done = false;
};
template <> struct Outcome<void> {
    bool done = false;
};

// A named coroutine rather than a lambda: g++ 12 destroys a lambda built in a
// co_await expression twice.
template <typename T>
QCoro::Task<> finish(QCoro::Task<T> &task, Outcome<T> &outcome, QEventLoop &loop)
{
    if constexpr (std::is_void_v<T>)
        co_await task;
    else
        outcome.value.emplace(co_await task);
    outcome.done = true;
    loop.quit();
}

[[noreturn]] inline void timedOut(std::chrono::milliseconds limit,
                                  const std::source_location &where)
{
    qFatal("The task awaited at %s:%u did not finish within %lld ms", where.file_name(),
           unsigned(where.line()), static_cast<long long>(limit.count()));
}

} // namespace AwaitTaskDetail

// For tasks that run the real gcloud (and may first find it through login
// shells): each run takes a second or more, several on a loaded machine.
inline constexpr std::chrono::milliseconds realGCloudLimit = std::chrono::seconds(60);

template <typename T>
T awaitTask(QCoro::Task<T> &task, std::chrono::milliseconds limit = AwaitTaskDetail::defaultLimit,
            const std::source_location where = std::source_location::current())
{
    AwaitTaskDetail::Outcome<T> outcome;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto finishing = AwaitTaskDetail::finish(task, outcome, loop);
    if (!outcome.done) {
        deadline.start(limit);
        loop.exec();
    }
    if (!outcome.done)
        AwaitTaskDetail::timedOut(limit, where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

template <typename T>
T awaitTask(QCoro::Task<T> &&task, std::chrono::milliseconds limit = AwaitTaskDetail::defaultLimit,
            const std::source_location where = std::source_location::current())
{
    return awaitTask(task, limit, where);
}
