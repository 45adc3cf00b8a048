#include "CLI/ProcessExecutor.h"

#include "CLI/OutputTail.h"
#include "CLI/SignInUrl.h"
#include "Models/ADCState.h"
#include "Models/Logging.h"

#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using Outcome = std::expected<GCloudResult, AppError>;

QString decodeUtf8(const QByteArray &bytes)
{
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString();
}

// A run as the log names it. The arguments name projects, accounts and
// configurations, never a secret.
QString shown(const QStringList &arguments)
{
    return QStringLiteral("gcloud ") + arguments.join(u' ');
}

} // namespace

QString ProcessExecutor::commandName(const GCloudCommand &command)
{
    QStringList words{QStringLiteral("gcloud")};
    for (const QString &argument : GCloudCommands::arguments(command)) {
        if (argument.startsWith(u'-') || argument.isEmpty())
            break;
        words.append(argument);
    }
    // The leading words name the command; a payload (a project id) follows them.
    if (command.payload() && words.size() > 1 && words.last() == *command.payload())
        words.removeLast();
    return words.join(u' ');
}

int ProcessExecutor::timeLimitSeconds(std::chrono::milliseconds limit)
{
    return int((limit.count() + 999) / 1000);
}

// The children running now. Shared with each run, which outlives the executor
// when the executor goes first.
struct ProcessExecutor::Children {
    QSet<ChildRun *> runs;
    std::optional<QString> programInUse;
};

// One child process and the promise of its outcome, settled exactly once: by
// a failed launch, by the exit, or by being stopped. The waiting coroutine
// resumes from the event loop (through the future), never from inside
// QProcess's own signals.
class ProcessExecutor::ChildRun {
public:
    ChildRun(QString name, std::shared_ptr<BrowserAuthHandler> signInWatcher, RunOptions options,
             std::shared_ptr<Children> children)
        : m_name(std::move(name)), m_signInWatcher(std::move(signInWatcher)),
          m_options(std::move(options)), m_children(std::move(children))
    {
        m_promise.start();
        m_children->runs.insert(this);
    }
    ~ChildRun() { m_children->runs.remove(this); }
    ChildRun(const ChildRun &) = delete;
    ChildRun &operator=(const ChildRun &) = delete;

    QFuture<Outcome> start(const QString &program, const QStringList &arguments)
    {
        if (m_options.cancellation && m_options.cancellation->isCancelled()) {
            settle(std::unexpected(AppError::cancelled()));
            return m_promise.future();
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(ADCState::environmentVariable);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());
        if (m_options.discardsOutput)
            m_process.setStandardOutputFile(QProcess::nullDevice());

        // QProcess reads both pipes whenever they are readable, so a child that
        // writes more than a pipe holds never blocks; on exit it reads what is
        // left in them before it reports the exit.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            const QByteArray chunk = m_process.readAllStandardError();
            m_stdErr.append(chunk);
            if (!m_signInWatcher)
                return;
            if (const auto url = signInUrlInChunk(chunk))
                m_signInWatcher->handleAuthURL(*url);
        });
        QObject::connect(
            &m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError error) {
                // Every other error is followed by finished().
                if (error == QProcess::FailedToStart)
                    settle(std::unexpected(
                        AppError::commandFailed(-1, QStringLiteral("Failed to launch process: ") +
                                                        m_process.errorString())));
            });
        QObject::connect(&m_process, &QProcess::finished, &m_process,
                         [this](int exitCode, QProcess::ExitStatus) {
                             m_killTimer.stop();
                             m_timeLimit.stop();
                             if (m_stopReason) {
                                 settle(std::unexpected(*m_stopReason));
                                 return;
                             }
                             QByteArray out = m_process.readAllStandardOutput();
                             const bool invalid = !out.isValidUtf8();
                             QString stdErr = decodeUtf8(m_stdErr.text());
                             if (m_options.keepsOutputBytes)
                                 settle(GCloudResult{exitCode, QString(), std::move(stdErr),
                                                     invalid, std::move(out)});
                             else
                                 settle(GCloudResult{exitCode,
                                                     invalid ? QString() : QString::fromUtf8(out),
                                                     std::move(stdErr), invalid});
                         });

        if (m_options.timeLimit) {
            m_timeLimit.setSingleShot(true);
            // A coarse timer may fire 5% early: the limit is a promise to the user.
            m_timeLimit.setTimerType(Qt::PreciseTimer);
            QObject::connect(&m_timeLimit, &QTimer::timeout, &m_process, [this] {
                stop(AppError::timedOut(m_name, timeLimitSeconds(*m_options.timeLimit)));
            });
            m_timeLimit.start(*m_options.timeLimit);
        }
        if (m_options.cancellation) {
            QObject::connect(m_options.cancellation.get(), &RunCancellation::cancelled, &m_process,
                             [this] { stop(AppError::cancelled()); });
        }
        m_killTimer.setSingleShot(true);
        m_killTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_killTimer, &QTimer::timeout, &m_process, [this] { m_process.kill(); });

        // A file path, never looked up on PATH, even when relative.
        m_process.start(QFileInfo(program).absoluteFilePath(), arguments);
        return m_promise.future();
    }

    bool waitsOnTheOutside() const { return m_options.waitsOnTheOutside(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // SIGTERM now, SIGKILL if the child is still there after killGrace. The
    // run fails with `reason` once the child is gone.
    void stop(const AppError &reason)
    {
        if (m_settled || m_stopReason)
            return;
        m_stopReason = reason;
        m_timeLimit.stop();
        m_process.terminate();
        m_killTimer.start(killGrace);
    }

    // Blocks until the child has exited, at most until the deadline; a child
    // still there then is killed.
    void waitUntilGone(QDeadlineTimer deadline)
    {
        if (!isRunning())
            return;
        if (m_process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return;
        if (!m_stopReason)
            m_stopReason = AppError::cancelled();
        m_process.kill();
        m_process.waitForFinished(int(killGrace.count()));
    }

private:
    void settle(Outcome outcome)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_promise.addResult(std::move(outcome));
        m_promise.finish();
    }

    QString m_name;
    std::shared_ptr<BrowserAuthHandler> m_signInWatcher;
    RunOptions m_options;
    std::shared_ptr<Children> m_children;
    QPromise<Outcome> m_promise;
    bool m_settled = false;
    std::optional<AppError> m_stopReason;
    // Bounded: only shown, never parsed (the standard output is kept whole).
    OutputTail m_stdErr;
    QTimer m_timeLimit;
    QTimer m_killTimer;
    // Last: destroyed first, so its signals never reach the members above
    // half-destroyed. Destroying a running QProcess kills the child.
    QProcess m_process;
};

ProcessExecutor::ProcessExecutor(std::shared_ptr<const GCloudPathResolving> pathResolver,
                                 std::shared_ptr<BrowserAuthHandler> browserAuthHandler)
    : m_pathResolver(std::move(pathResolver)), m_browserAuthHandler(std::move(browserAuthHandler)),
      m_children(std::make_shared<Children>())
{
    m_resolverPool.setMaxThreadCount(1);
}

QCoro::Task<std::expected<GCloudResult, AppError>> ProcessExecutor::execute(GCloudCommand command,
                                                                            RunOptions options)
{
    // Taken before the first suspension: after it the run needs nothing from
    // this executor, so it completes even if the executor goes away meanwhile.
    const auto resolver = m_pathResolver;
    const auto signInWatcher = command.requiresBrowser() ? m_browserAuthHandler : nullptr;
    const auto children = m_children;

    // Named, not built inside the co_await: g++ 12 destroys a lambda or
    // aggregate temporary of a co_await expression twice.
    const auto lookup = [resolver] { return resolver->resolve(); };
    QFuture<std::expected<QString, AppError>> lookingUp =
        QtConcurrent::run(&m_resolverPool, lookup);
    const std::expected<QString, AppError> path = co_await lookingUp;
    const QStringList arguments = GCloudCommands::arguments(command);
    if (!path) {
        qCWarning(lcGCloud).noquote()
            << shown(arguments) << "not run:" << path.error().errorDescription();
        co_return std::unexpected(path.error());
    }

    qCDebug(lcGCloud).noquote() << "running" << *path << arguments.join(u' ');
    children->programInUse = *path;
    const bool failureIsAnswer = options.failureIsAnswer;
    QElapsedTimer clock;
    clock.start();
    ChildRun run(commandName(command), signInWatcher, std::move(options), children);
    const QFuture<Outcome> running = run.start(*path, arguments);
    const Outcome outcome = co_await running;
    // Standard output is never logged: it carries the identity token.
    if (!outcome)
        qCWarning(lcGCloud).noquote()
            << shown(arguments) << "not run:" << outcome.error().errorDescription();
    else if (!outcome->isSuccess() && failureIsAnswer)
        qCDebug(lcGCloud).noquote()
            << shown(arguments) << "answered with exit status" << outcome->exitCode << "after"
            << clock.elapsed() << "ms:" << Logging::errorSummary(outcome->stdErr);
    else if (!outcome->isSuccess())
        qCWarning(lcGCloud).noquote()
            << shown(arguments) << "failed with exit status" << outcome->exitCode << "after"
            << clock.elapsed() << "ms:" << Logging::errorSummary(outcome->stdErr);
    else
        qCDebug(lcGCloud).noquote() << shown(arguments) << "finished in" << clock.elapsed() << "ms";
    co_return outcome;
}

void ProcessExecutor::stopRunningChildren(std::chrono::milliseconds grace)
{
    const QSet<ChildRun *> runs = m_children->runs;
    for (ChildRun *run : runs) {
        if (run->waitsOnTheOutside())
            run->stop(AppError::cancelled());
    }
    const QDeadlineTimer deadline(grace);
    for (ChildRun *run : runs)
        run->waitUntilGone(deadline);
}

std::optional<QString> ProcessExecutor::programInUse() const
{
    return m_children->programInUse;
}

int ProcessExecutor::runningChildren() const
{
    return int(std::count_if(m_children->runs.cbegin(), m_children->runs.cend(),
                             [](const ChildRun *run) { return run->isRunning(); }));
}
