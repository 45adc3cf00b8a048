/*
 * Turns a rule's glob into a regular expression and tests values against it, and converts rules to
 * and from their stored JSON. globExpression walks the pattern once, handing each '[' to bracket
 * and passing ordinary characters through literal, so that nothing in a pattern is read as regular
 * expression syntax. Decoding is strict: fromJson rejects a rule with a field of the wrong kind,
 * and decode then gives up the whole list.
 */
#include "Models/ContextRule.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Writes the character as its hexadecimal code, which has no special meaning inside or outside a
// class: '.' becomes \x{2e}.
QString literal(QChar c)
{
    return QStringLiteral("\\x{%1}").arg(uint(c.unicode()), 0, 16);
}

// The bracket expression that starts at text[start] ('['), as a regular
// expression class, and the index just past its ']'; none when it is not
// closed, so the '[' is an ordinary character.
std::optional<std::pair<QString, qsizetype>> bracket(const QString &text, qsizetype start)
{
    qsizetype i = start + 1;
    QString members;
    bool negated = false;
    if (i < text.size() && (text[i] == u'!' || text[i] == u'^')) {
        negated = true;
        ++i;
    }
    // A ']' right at the start is a member, not the end.
    bool first = true;
    // The first flag lets "[]a]" be the set of ']' and 'a'; with '!' or '^' in front, the
    // character after that counts as the first.
    while (i < text.size() && (first || text[i] != u']')) {
        first = false;
        QChar c = text[i];
        // A backslash makes the next character a plain member, even ']'. As the very last
        // character of the text it stands for itself.
        if (c == u'\\' && i + 1 < text.size())
            c = text[++i];
        ++i;
        // A '-' makes a range only when a character other than ']' follows, so "[a-]" holds 'a'
        // and '-'.
        const bool range = i + 1 < text.size() && text[i] == u'-' && text[i + 1] != u']';
        if (!range) {
            members += literal(c);
            continue;
        }
        QChar last = text[i + 1];
        i += 2;
        if (last == u'\\' && i < text.size())
            last = text[i++];
        members += literal(c) + u'-' + literal(last);
    }
    // The text ran out before a ']' was found. The caller then takes the '[' literally and goes on
    // with the character after it, so "[ab" matches just that text.
    if (i >= text.size())
        return std::nullopt;
    return std::pair{(negated ? QStringLiteral("[^") : QStringLiteral("[")) + members + u']',
                     i + 1};
}

} // namespace

// targetFromName searches this list, so a target left out of it could be stored but not read back.
const QList<ContextRule::Target> ContextRule::allTargets{Target::configuration, Target::project,
                                                         Target::account};

QRegularExpression ContextRule::globExpression(const QString &pattern)
{
    // For example, "*prod*" becomes .*\x{70}\x{72}\x{6f}\x{64}.* before the anchors are added. A
    // backslash at the very end has nothing to escape and falls through to the last branch as a
    // literal.
    QString expression;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'*') {
            expression += QStringLiteral(".*");
            ++i;
        } else if (c == u'?') {
            expression += u'.';
            ++i;
        } else if (c == u'[') {
            if (const auto set = bracket(pattern, i)) {
                expression += set->first;
                i = set->second;
            } else {
                expression += literal(c);
                ++i;
            }
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            expression += literal(pattern[i + 1]);
            i += 2;
        } else {
            expression += literal(c);
            ++i;
        }
    }
    // The group keeps the anchors around the whole expression. \z is used because $ would also
    // match before a final newline, and the dot option lets '*' and '?' match newlines too.
    return QRegularExpression(QStringLiteral("\\A(?:") + expression + QStringLiteral(")\\z"),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

bool ContextRule::matches(const QString &value) const
{
    // Without this, an empty pattern would become an expression that matches an empty value.
    if (pattern.isEmpty())
        return false;
    return globExpression(pattern).match(value).hasMatch();
}

QString ContextRule::targetName(Target target)
{
    switch (target) {
    case Target::configuration:
        return QStringLiteral("configuration");
    case Target::project:
        return QStringLiteral("project");
    case Target::account:
        return QStringLiteral("account");
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<ContextRule::Target> ContextRule::targetFromName(const QString &name)
{
    // Searches by targetName, so the stored spellings are kept in one place; the comparison is
    // case-sensitive.
    for (Target target : allTargets) {
        if (targetName(target) == name)
            return target;
    }
    return std::nullopt;
}

// Translated text for display only; toJson stores targetName, so saved rules don't depend on the
// language.
QString ContextRule::targetLabel(Target target)
{
    switch (target) {
    case Target::configuration:
        return QCoreApplication::translate("ContextRule", "Configuration");
    case Target::project:
        return QCoreApplication::translate("ContextRule", "Project");
    case Target::account:
        return QCoreApplication::translate("ContextRule", "Account");
    }
    Q_UNREACHABLE();
    return QString();
}

QJsonObject ContextRule::toJson() const
{
    QJsonObject object{
        {QStringLiteral("target"), targetName(target)},
        {QStringLiteral("pattern"), pattern},
        {QStringLiteral("color"), RuleColors::stringValue(color)},
        {QStringLiteral("label"), label},
        {QStringLiteral("confirm"), confirmSwitch},
    };
    if (timeLimitSeconds > 0)
        object.insert(QStringLiteral("timeLimit"), timeLimitSeconds);
    return object;
}

std::optional<ContextRule> ContextRule::fromJson(const QJsonObject &object)
{
    const QJsonValue pattern = object.value(QStringLiteral("pattern"));
    const QJsonValue label = object.value(QStringLiteral("label"));
    const QJsonValue confirm = object.value(QStringLiteral("confirm"));
    const QJsonValue timeLimit = object.value(QStringLiteral("timeLimit"));
    const double seconds = timeLimit.toDouble(0);
    const bool timeLimitReadable =
        timeLimit.isUndefined() ||
        (timeLimit.isDouble() && seconds >= 0 && seconds <= double(maxTimeLimitSeconds) &&
         seconds == double(qint64(seconds)));
    const auto target = targetFromName(object.value(QStringLiteral("target")).toString());
    const auto color = RuleColors::fromString(object.value(QStringLiteral("color")).toString());
    // Only a missing label or confirm gets the default; an explicit null is neither undefined nor
    // of the right type, so the rule is refused.
    if (!target || !color || !pattern.isString() || !(label.isString() || label.isUndefined()) ||
        !(confirm.isBool() || confirm.isUndefined()) || !timeLimitReadable)
        return std::nullopt;
    return ContextRule{.target = *target,
                       .pattern = pattern.toString(),
                       .color = *color,
                       .label = label.toString(),
                       .confirmSwitch = confirm.toBool(),
                       .timeLimitSeconds = qint64(seconds)};
}

QByteArray ContextRule::encode(const QList<ContextRule> &rules)
{
    QJsonArray array;
    for (const ContextRule &rule : rules)
        array.append(rule.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ContextRule>> ContextRule::decode(const QByteArray &json)
{
    // Text that can't be parsed gives a null document, which is not an array and so yields none.
    // An empty array yields an empty list, which callers can tell apart from that.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QList<ContextRule> rules;
    for (const QJsonValue &element : document.array()) {
        const auto rule = element.isObject() ? fromJson(element.toObject()) : std::nullopt;
        if (!rule)
            return std::nullopt;
        rules.append(*rule);
    }
    return rules;
}

ContextRule ContextRule::suggested()
{
    // The time limit is not set here, so it keeps its default of 0 and toJson leaves it out.
    return ContextRule{.target = Target::project,
                       .pattern = QStringLiteral("*prod*"),
                       .color = RuleColor::red,
                       .label = QStringLiteral("PROD"),
                       .confirmSwitch = true};
}
