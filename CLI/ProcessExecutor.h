#pragma once

#include "CLI/BrowserAuthHandler.h"
#include "CLI/GCloudExecutor.h"
#include "CLI/GCloudPathResolving.h"

#include <QThreadPool>

#include <chrono>
#include <memory>

// The one place that starts gcloud. Each run locates the executable on a
// one-thread pool (the lookup may start shells and block, so it never runs on
// the main thread, and lookups happen one at a time), then starts the child on
// the main thread with the command's argument vector and no shell. Several
// children may run at once; each run completes exactly once.
//
// The child's standard input is the null device, so gcloud never waits for
// typed input, and it gets the program's environment without
// GOOGLE_APPLICATION_CREDENTIALS. Both output streams are drained while it
// runs; the result holds everything it wrote on standard output before it
// exited, and of standard error its first and last 16 KiB with how much was
// left out between them (OutputTail). Output a grandchild writes after gcloud
// has exited is not waited for.
//
// A child killed by a signal reports the signal number as its exit code (the
// platform's termination status), so isSuccess is false. A child stopped by
// its time limit or its cancellation gets SIGTERM, and SIGKILL if it is still
// there a moment later.
class ProcessExecutor : public GCloudExecutor {
public:
    // Without a browserAuthHandler the sign-in commands run with nothing
    // watching their error stream.
    explicit ProcessExecutor(std::shared_ptr<const GCloudPathResolving> pathResolver,
                             std::shared_ptr<BrowserAuthHandler> browserAuthHandler = nullptr);

    using GCloudExecutor::execute;
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command,
                                                               RunOptions options) override;

    // For quitting: stops at once every run that waits on the network or the
    // browser, gives the others (which only write gcloud's files) up to
    // `grace` to finish, and then stops them too. Returns when no child is
    // left. The stopped runs fail with AppError::cancelled.
    void stopRunningChildren(std::chrono::milliseconds grace = std::chrono::seconds(3));
    std::optional<QString> programInUse() const override;
    // How many children are running now.
    int runningChildren() const;

    // "gcloud projects list": the command as the user knows it, for messages.
    static QString commandName(const GCloudCommand &command);
    // A time limit in whole seconds, as messages give it (rounded up).
    static int timeLimitSeconds(std::chrono::milliseconds limit);

    // How long a stopped child has to exit after SIGTERM before it gets SIGKILL.
    static constexpr std::chrono::milliseconds killGrace = std::chrono::seconds(2);

private:
    class ChildRun;
    struct Children;

    std::shared_ptr<const GCloudPathResolving> m_pathResolver;
    std::shared_ptr<BrowserAuthHandler> m_browserAuthHandler;
    std::shared_ptr<Children> m_children;
    QThreadPool m_resolverPool;
};
