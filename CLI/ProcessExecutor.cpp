#include "CLI/ProcessExecutor.h"

#include "CLI/SignInUrl.h"
#include "Models/Logging.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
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

// One child process and the promise of its outcome, settled exactly once: by
// a failed launch or by the exit. The waiting coroutine resumes from the event
// loop (through the future), never from inside QProcess's own signals.
class ChildRun {
public:
    explicit ChildRun(std::shared_ptr<BrowserAuthHandler> signInWatcher)
        : m_signInWatcher(std::move(signInWatcher))
    {
        m_promise.start();
    }

    QFuture<Outcome> start(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("GOOGLE_APPLICATION_CREDENTIALS"));
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());

        // QProcess reads both pipes whenever they are readable, so a child that
        // writes more than a pipe holds never blocks; on exit it reads what is
        // left in them before it reports the exit.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            const QByteArray chunk = m_process.readAllStandardError();
            m_stdErr += chunk;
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
                             settle(GCloudResult{exitCode,
                                                 decodeUtf8(m_process.readAllStandardOutput()),
                                                 decodeUtf8(m_stdErr)});
                         });

        // A file path, never looked up on PATH, even when relative.
        m_process.start(QFileInfo(program).absoluteFilePath(), arguments);
        return m_promise.future();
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

    std::shared_ptr<BrowserAuthHandler> m_signInWatcher;
    QPromise<Outcome> m_promise;
    bool m_settled = false;
    QByteArray m_stdErr;
    QProcess m_process;
};

} // namespace

ProcessExecutor::ProcessExecutor(std::shared_ptr<const GCloudPathResolving> pathResolver,
                                 std::shared_ptr<BrowserAuthHandler> browserAuthHandler)
    : m_pathResolver(std::move(pathResolver)), m_browserAuthHandler(std::move(browserAuthHandler))
{
    m_resolverPool.setMaxThreadCount(1);
}

QCoro::Task<std::expected<GCloudResult, AppError>> ProcessExecutor::execute(GCloudCommand command)
{
    // Taken before the first suspension: after it the run needs nothing from
    // this executor, so it completes even if the executor goes away meanwhile.
    const auto resolver = m_pathResolver;
    const auto signInWatcher = command.requiresBrowser() ? m_browserAuthHandler : nullptr;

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
    QElapsedTimer clock;
    clock.start();
    ChildRun run(signInWatcher);
    const QFuture<Outcome> running = run.start(*path, arguments);
    const Outcome outcome = co_await running;
    // Standard output is never logged: it carries the identity token.
    if (!outcome)
        qCWarning(lcGCloud).noquote()
            << shown(arguments) << "not run:" << outcome.error().errorDescription();
    else if (!outcome->isSuccess())
        qCWarning(lcGCloud).noquote()
            << shown(arguments) << "failed with exit status" << outcome->exitCode << "after"
            << clock.elapsed() << "ms:" << Logging::errorSummary(outcome->stdErr);
    else
        qCDebug(lcGCloud).noquote() << shown(arguments) << "finished in" << clock.elapsed() << "ms";
    co_return outcome;
}
