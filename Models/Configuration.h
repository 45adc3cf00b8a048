/*
 * Describes one configuration as a plain value, compared field by field, with its name serving as
 * the id.
 */
#pragma once

#include "Models/ConfigProperties.h"

#include <QString>

// One named gcloud configuration (a "config_<name>" file).
struct Configuration {
    QString name;
    bool isActive = false;
    ConfigProperties properties;

    const QString &id() const { return name; }
    bool operator==(const Configuration &) const = default;
};

size_t qHash(const Configuration &configuration, size_t seed = 0);
