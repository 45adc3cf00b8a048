#pragma once

#include "Models/AuthContext.h"
#include "Models/Configuration.h"
#include "Models/ContextRule.h"

#include <QString>

#include <optional>

// What context rules look at: the configuration, project and account gcloud
// uses (environment variables included), absent when unset.
struct RuleSubject {
    std::optional<QString> configuration = std::nullopt;
    std::optional<QString> project = std::nullopt;
    std::optional<QString> account = std::nullopt;

    bool operator==(const RuleSubject &) const = default;

    const std::optional<QString> &value(ContextRule::Target target) const;

    static RuleSubject of(const AuthContext &context);

    // What gcloud would use after a switch from the popup. A value set by an
    // environment variable stays: gcloud keeps using it whatever is switched.
    static RuleSubject afterProjectSwitch(const AuthContext &context, const QString &projectId);
    static RuleSubject afterAccountSwitch(const AuthContext &context, const QString &account);
    // Activating a configuration: its own project and account, else those of
    // the installation's properties file, as gcloud falls back.
    static RuleSubject afterActivating(const AuthContext &context,
                                       const Configuration &configuration);
};
