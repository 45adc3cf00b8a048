#pragma once

#include "Models/RuleColor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

// A rule that marks some gcloud contexts as ones to be careful in: when the
// configuration name, the project id or the account (the target) matches the
// pattern, the status item and the popup wear the rule's colour and label,
// and switching into such a context from the popup may ask first.
//
// Patterns are shell globs as fnmatch(3) reads them, except that letter case
// is ignored: "*" is any run of characters, "?" one character, "[abc]",
// "[a-z]" and "[!abc]" (or "[^abc]") a set, and "\" makes the next character
// literal; a "[" without its "]" is literal. The whole value must match: "prod"
// matches "prod" and "PROD" only, "*prod*" any value that contains it.
struct ContextRule {
    enum class Target { configuration, project, account };

    Target target = Target::project;
    QString pattern = {};
    RuleColor color = RuleColor::red;
    // The short text put before the status item's label and tooltip, "PROD";
    // may be empty (the colour alone).
    QString label = {};
    // Ask before a switch in the popup that would make this rule match.
    bool confirmSwitch = false;
    // A shell switched into a context this rule marks goes back to the
    // context it used before once this many seconds have passed; 0: never.
    qint64 timeLimitSeconds = 0;

    bool operator==(const ContextRule &) const = default;

    // Whether the whole value matches the pattern; an empty pattern matches nothing.
    bool matches(const QString &value) const;
    // The pattern as an anchored, case-insensitive regular expression.
    static QRegularExpression globExpression(const QString &pattern);

    // {"target", "pattern", "color", "label", "confirm", "timeLimit"} (seconds;
    // written only when set, so older versions read the rule as before).
    QJsonObject toJson() const;
    // Fails when "target", "pattern" or "color" is missing or unknown, or
    // "timeLimit" is not a whole number from 0 to maxTimeLimitSeconds; a
    // missing "label" reads as empty, a missing "confirm" as false, a missing
    // "timeLimit" as none.
    static std::optional<ContextRule> fromJson(const QJsonObject &object);
    // The stored form of a list of rules: a JSON array, in order.
    static QByteArray encode(const QList<ContextRule> &rules);
    // None unless every element is a readable rule.
    static std::optional<QList<ContextRule>> decode(const QByteArray &json);

    // The rule the settings offer to a user who has none: any project whose
    // id contains "prod" is red and labelled "PROD".
    static ContextRule suggested();

    // A day: a longer limit is no limit worth the name.
    static constexpr qint64 maxTimeLimitSeconds = 24 * 60 * 60;

    // The stored form: "configuration", "project", "account".
    static QString targetName(Target target);
    static std::optional<Target> targetFromName(const QString &name);
    // What the user reads: "Configuration", "Project", "Account".
    static QString targetLabel(Target target);
    static const QList<Target> allTargets;
};
