#pragma once

#include "CLI/RunCancellation.h"

#include <chrono>
#include <memory>
#include <optional>

// How a gcloud run may end before gcloud exits by itself. A run with either
// waits on something outside Corvel (the network, the user's browser): it is
// also the kind that is stopped at once when Corvel quits.
struct RunOptions {
    // Stopped after this long; the run then fails with AppError::timedOut.
    std::optional<std::chrono::milliseconds> timeLimit = std::nullopt;
    // Stopped when cancelled; the run then fails with AppError::cancelled.
    std::shared_ptr<RunCancellation> cancellation = nullptr;
    // The run prints a secret nobody reads (an access token, printed only to
    // show that the credentials still work): its standard output goes to the
    // null device and never enters Corvel's memory.
    bool discardsOutput = false;
    // A non-zero exit is an answer here, not a fault (a credential check
    // that finds no sign-in): logged as detail, not as a warning.
    bool failureIsAnswer = false;
    // The caller reads standard output as bytes (a large JSON listing, which
    // the parser takes as UTF-8): it comes in GCloudResult::stdOutBytes and is
    // not decoded into stdOut.
    bool keepsOutputBytes = false;

    bool waitsOnTheOutside() const { return timeLimit.has_value() || cancellation != nullptr; }
};
