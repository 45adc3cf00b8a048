#pragma once

#include "CLI/GCloudCommand.h"
#include "CLI/RunOptions.h"
#include "Models/AppError.h"
#include "Models/GCloudResult.h"

#include <QCoroTask>

#include <expected>
#include <optional>

// Runs one gcloud command. Completes with a result whenever the child was
// started and exited by itself, whatever its exit status; fails with
// gcloudNotFound, with commandFailed(-1, "Failed to launch process: ..."), or,
// when the options stopped the run, with timedOut or cancelled.
class GCloudExecutor {
public:
    virtual ~GCloudExecutor() = default;
    virtual QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command,
                                                                       RunOptions options) = 0;
    // The gcloud executable the last run started; none before one (or where
    // the executor does not start one).
    virtual std::optional<QString> programInUse() const { return std::nullopt; }
    // A run that gcloud alone ends.
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command)
    {
        return execute(std::move(command), RunOptions{});
    }
};
