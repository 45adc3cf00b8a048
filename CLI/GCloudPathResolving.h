#pragma once

#include "Models/AppError.h"

#include <QString>

#include <expected>

// Finds the absolute path of the gcloud executable. May block (it can start
// the user's shell), so callers run it off the main thread.
class GCloudPathResolving {
public:
    virtual ~GCloudPathResolving() = default;
    virtual std::expected<QString, AppError> resolve() const = 0;
};
