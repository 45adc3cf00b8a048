#pragma once

#include "Models/ValueSource.h"

#include <QString>

#include <optional>

// One value of the active context together with where gcloud found it.
struct SourcedValue {
    QString value;
    ValueSource source = ValueSource::configuration;

    bool isFromEnvironment() const { return source == ValueSource::environment; }
    bool operator==(const SourcedValue &) const = default;
};

// The value alone, absent when the property is not set.
inline std::optional<QString> valueOf(const std::optional<SourcedValue> &sourced)
{
    return sourced ? std::optional(sourced->value) : std::nullopt;
}
