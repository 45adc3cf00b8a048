/*
 * Builds the values that rules are matched against, for the context as it stands or as it would be
 * after a switch. Each prediction starts from the current values and overwrites only what the
 * switch changes. A value that comes from the environment stays, because gcloud reads the variable
 * before any file.
 */
#include "Models/RuleSubject.h"

namespace {

// An absent value counts as not from the environment, so a switch can fill it in.
bool fromEnvironment(const std::optional<SourcedValue> &sourced)
{
    return sourced && sourced->isFromEnvironment();
}

// A value after activating a configuration: the environment's, else the
// configuration's own, else the installation's.
std::optional<QString> afterActivation(const std::optional<SourcedValue> &current,
                                       const std::optional<QString> &configured)
{
    // With "a" from the environment and "b" configured the result is "a". With nothing configured,
    // a value from the installation stays, but one from another source, such as the previous
    // configuration's file, is dropped and the result is absent.
    if (fromEnvironment(current) ||
        (!configured && current && current->source == ValueSource::installation))
        return current->value;
    return configured;
}

} // namespace

const std::optional<QString> &RuleSubject::value(ContextRule::Target target) const
{
    switch (target) {
    case ContextRule::Target::configuration:
        return configuration;
    case ContextRule::Target::project:
        return project;
    case ContextRule::Target::account:
        return account;
    }
    Q_UNREACHABLE();
    return configuration;
}

RuleSubject RuleSubject::of(const AuthContext &context)
{
    return RuleSubject{.configuration = valueOf(context.activeConfigurationName),
                       .project = valueOf(context.properties.project),
                       .account = valueOf(context.properties.account)};
}

RuleSubject RuleSubject::afterProjectSwitch(const AuthContext &context, const QString &projectId)
{
    RuleSubject subject = of(context);
    // With the project set by the environment, the switch leaves the subject's project as it was.
    if (!fromEnvironment(context.properties.project))
        subject.project = projectId;
    return subject;
}

RuleSubject RuleSubject::afterAccountSwitch(const AuthContext &context, const QString &account)
{
    RuleSubject subject = of(context);
    if (!fromEnvironment(context.properties.account))
        subject.account = account;
    return subject;
}

RuleSubject RuleSubject::afterActivating(const AuthContext &context,
                                         const Configuration &configuration)
{
    RuleSubject subject = of(context);
    // gcloud keeps the configuration CLOUDSDK_ACTIVE_CONFIG_NAME names.
    if (fromEnvironment(context.activeConfigurationName))
        return subject;
    subject.configuration = configuration.name;
    // Project and account are decided separately: one can stay with the environment while the
    // other follows the new configuration.
    subject.project = afterActivation(context.properties.project, configuration.properties.project);
    subject.account = afterActivation(context.properties.account, configuration.properties.account);
    return subject;
}
