#pragma once

#include "Models/ValueSource.h"

#include <QString>

// One value of the active context together with where gcloud found it.
struct SourcedValue {
    QString value;
    ValueSource source = ValueSource::configuration;

    bool isFromEnvironment() const { return source == ValueSource::environment; }
    bool operator==(const SourcedValue &) const = default;
};
