#pragma once

#include "Models/GCloudProperty.h"
#include "Models/SourcedValue.h"

#include <optional>

// The properties gcloud uses right now, each with where it came from: the
// environment variable first, then the active configuration's file, then the
// installation's properties file. Absent means none of them sets it.
struct ResolvedProperties {
    std::optional<SourcedValue> project;
    std::optional<SourcedValue> account;
    std::optional<SourcedValue> region;
    std::optional<SourcedValue> zone;
    std::optional<SourcedValue> impersonateServiceAccount;

    std::optional<SourcedValue> &value(GCloudProperty property);
    const std::optional<SourcedValue> &value(GCloudProperty property) const;

    bool operator==(const ResolvedProperties &) const = default;
};
