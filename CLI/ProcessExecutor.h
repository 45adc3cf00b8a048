#pragma once

#include "CLI/BrowserAuthHandler.h"
#include "CLI/GCloudExecutor.h"
#include "CLI/GCloudPathResolving.h"

#include <QThreadPool>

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
// runs and the result holds everything it wrote before it exited; output a
// grandchild writes after gcloud has exited is not waited for.
//
// A child killed by a signal reports the signal number as its exit code (the
// platform's termination status), so isSuccess is false.
class ProcessExecutor : public GCloudExecutor {
public:
    // Without a browserAuthHandler the sign-in commands run with nothing
    // watching their error stream.
    explicit ProcessExecutor(std::shared_ptr<const GCloudPathResolving> pathResolver,
                             std::shared_ptr<BrowserAuthHandler> browserAuthHandler = nullptr);

    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command) override;

private:
    std::shared_ptr<const GCloudPathResolving> m_pathResolver;
    std::shared_ptr<BrowserAuthHandler> m_browserAuthHandler;
    QThreadPool m_resolverPool;
};
