#pragma once

#include "CLI/GCloudCommand.h"
#include "Models/AppError.h"
#include "Models/GCloudResult.h"

#include <QCoroTask>

#include <expected>

// Runs one gcloud command. Completes with a result whenever the child was
// started, whatever its exit status; fails only with gcloudNotFound or with
// commandFailed(-1, "Failed to launch process: ...").
class GCloudExecutor {
public:
    virtual ~GCloudExecutor() = default;
    virtual QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command) = 0;
};
