#pragma once

#include "Models/SourcedValue.h"

// The configuration gcloud uses, and where that was decided.
struct ActiveConfigName {
    SourcedValue name;
    // Nothing names one (no active_config, or one gcloud rejects and
    // removes): gcloud then creates "default" on its next run, filled from
    // the configuration directory's legacy properties file while that has not
    // been moved into a configuration yet.
    bool isImplicit = false;

    bool operator==(const ActiveConfigName &) const = default;
};
