/*
 * Splits a label template into literal texts and field references, then fills the references from
 * an AuthContext, the matched rule and the credential checks. parse() builds two lists that run in
 * parallel, and render() walks them by index, asking for each reference's value or the name of its
 * source. Two file-local helpers do the lookups: sourcedValue() finds the properties gcloud
 * resolves, and rawValue() adds the rule and ADC fields without any escaping. An empty string
 * means "no value" throughout, and it is what makes render() drop a field.
 */
#include "GCloudStateManager/ContextTemplate.h"

#include "Models/InertText.h"

#include <algorithm>

// The parser finds names through this list alone, so a field that name() knows but this list lacks
// would be refused as unknown. Its order is also the order in which the parse error lists the
// fields.
const QList<ContextTemplate::Field> ContextTemplate::allFields{
    Field::configuration, Field::project,   Field::account,   Field::impersonation,
    Field::region,        Field::zone,      Field::adcType,   Field::quotaProject,
    Field::rule,          Field::ruleColor, Field::ruleMatch, Field::auth,
};

QString ContextTemplate::name(Field field)
{
    // There is no default case, so a compiler can warn when a new field has no name here.
    switch (field) {
    case Field::configuration:
        return QStringLiteral("configuration");
    case Field::project:
        return QStringLiteral("project");
    case Field::account:
        return QStringLiteral("account");
    case Field::impersonation:
        return QStringLiteral("impersonation");
    case Field::region:
        return QStringLiteral("region");
    case Field::zone:
        return QStringLiteral("zone");
    case Field::adcType:
        return QStringLiteral("adc");
    case Field::quotaProject:
        return QStringLiteral("quota_project");
    case Field::rule:
        return QStringLiteral("rule");
    case Field::ruleColor:
        return QStringLiteral("rule_color");
    case Field::ruleMatch:
        return QStringLiteral("rule_match");
    case Field::auth:
        return QStringLiteral("auth");
    }
    Q_UNREACHABLE();
    return QString();
}

namespace {

const QString sourceSuffix = QStringLiteral(".source");

std::optional<ContextTemplate::Field> fieldNamed(const QString &name)
{
    // The match is exact and case-sensitive. No field has an empty name, so "{}" is refused like
    // any unknown field.
    for (ContextTemplate::Field field : ContextTemplate::allFields) {
        if (ContextTemplate::name(field) == name)
            return field;
    }
    return std::nullopt;
}

QString fieldList()
{
    QStringList names;
    for (ContextTemplate::Field field : ContextTemplate::allFields)
        names.append(ContextTemplate::name(field));
    return names.join(QStringLiteral(", "));
}

bool isRuleField(ContextTemplate::Field field)
{
    using Field = ContextTemplate::Field;
    return field == Field::rule || field == Field::ruleColor || field == Field::ruleMatch;
}

// The resolved value behind a field; the ADC's two fields have none, nor
// have the rule's, which come from the settings.
const std::optional<SourcedValue> *sourcedValue(ContextTemplate::Field field,
                                                const AuthContext &context)
{
    using Field = ContextTemplate::Field;
    // The result has two levels: a null pointer means the field is not one of gcloud's resolved
    // values, while a pointer to an empty optional means it is one but is not set. The pointer
    // leads into the context passed in and is good only as long as that lives.
    switch (field) {
    case Field::configuration:
        return &context.activeConfigurationName;
    case Field::project:
        return &context.properties.project;
    case Field::account:
        return &context.properties.account;
    case Field::impersonation:
        return &context.properties.impersonateServiceAccount;
    case Field::region:
        return &context.properties.region;
    case Field::zone:
        return &context.properties.zone;
    case Field::adcType:
    case Field::quotaProject:
    case Field::rule:
    case Field::ruleColor:
    case Field::ruleMatch:
    case Field::auth:
        return nullptr;
    }
    Q_UNREACHABLE();
    return nullptr;
}

} // namespace

std::expected<ContextTemplate, AppError> ContextTemplate::parse(const QString &text)
{
    ContextTemplate result;
    QString literal;
    // "{configuration}:{project}" ends as the texts "", ":", "" and the references configuration,
    // project.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Pairs are taken from the left, before a field can open: in "{{{project}}}" the first two
        // braces give a literal "{", then "{project}" is read as a field, and the last two give
        // "}".
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == u'{' || c == u'}') && doubled) {
            literal += c;
            ++i;
            continue;
        }
        // A single "}" outside a field also lands here and is kept as text.
        if (c != u'{') {
            literal += c;
            continue;
        }
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0) {
            return std::unexpected(AppError::unknown(
                QStringLiteral("unclosed '{' at character %1 of the template").arg(i + 1)));
        }
        // Everything up to the nearest "}" is the name, taken as written: spaces inside the braces
        // are not trimmed and make the field unknown.
        const QString written = text.mid(i + 1, close - i - 1);
        // "project.source" loses its last 7 characters and is looked up as "project", with the
        // flag set to ask for the origin instead of the value.
        const bool source = written.endsWith(sourceSuffix);
        const auto field = fieldNamed(source ? written.chopped(sourceSuffix.size()) : written);
        if (!field) {
            // Both arguments go into one arg() call, so a "%2" typed inside the braces is shown as
            // it is and not replaced by the field list.
            return std::unexpected(
                AppError::unknown(QStringLiteral("unknown field '{%1}' in the template; the "
                                                 "fields are %2")
                                      .arg(written, fieldList())));
        }
        // The text is added even when empty, so that m_texts[i] is always the text before
        // m_references[i].
        result.m_texts.append(literal);
        result.m_references.append({*field, source});
        literal.clear();
        // This leaves i on the closing brace and the loop steps past it, so that brace is never
        // paired with a "}" that follows: "{project}}}" is the field and a literal "}".
        i = close;
    }
    // The closing text is added even when empty. m_texts therefore has at least one entry, which
    // render() relies on when it takes the first and the last.
    result.m_texts.append(literal);
    return result;
}

bool ContextTemplate::uses(Field field) const
{
    return std::any_of(m_references.begin(), m_references.end(),
                       [&](const Reference &reference) { return reference.field == field; });
}

bool ContextTemplate::usesRules() const
{
    return std::any_of(m_references.begin(), m_references.end(),
                       [](const Reference &reference) { return isRuleField(reference.field); });
}

bool ContextTemplate::usesADC() const
{
    return uses(Field::adcType) || uses(Field::quotaProject);
}

QString ContextTemplate::oneLine(const QString &text)
{
    return InertText::oneLine(text);
}

namespace {

// A field's value as the files hold it, empty when absent.
QString rawValue(ContextTemplate::Field field, const AuthContext &context,
                 const std::optional<ContextRuleMatch> &rule)
{
    using Field = ContextTemplate::Field;
    // A gcloud property is settled here even when unset; only the rule and ADC fields go on below.
    if (const auto *sourced = sourcedValue(field, context))
        return *sourced ? (*sourced)->value : QString();
    if (isRuleField(field)) {
        if (!rule)
            return QString();
        if (field == Field::rule)
            return rule->rule.label;
        if (field == Field::ruleColor)
            return RuleColors::stringValue(rule->rule.color);
        return rule->value;
    }
    const ADCState &adc = context.adcState;
    if (field == Field::adcType)
        return adc.type == ADCType::none ? QString() : ADCTypes::stringValue(adc.type);
    // Whatever field is left is taken for the quota project, so callers must answer Field::auth
    // themselves before coming here.
    return adc.quotaProject.value_or(QString());
}

} // namespace

QString ContextTemplate::authText(const CredentialHealth &credentials)
{
    // Only needsSignIn counts. Any other state leaves that side out of the text.
    const bool cli = credentials.cli.state == CredentialState::needsSignIn;
    const bool adc = credentials.adc.state == CredentialState::needsSignIn;
    if (cli && adc)
        return QStringLiteral("gcloud+ADC: sign in");
    if (cli)
        return QStringLiteral("gcloud: sign in");
    if (adc)
        return QStringLiteral("ADC: sign in");
    return QString();
}

QString ContextTemplate::value(Field field, const AuthContext &context,
                               const std::optional<ContextRuleMatch> &rule,
                               const CredentialHealth &credentials)
{
    // Corvel's own words, not a value from a file.
    if (field == Field::auth)
        return authText(credentials);
    return oneLine(rawValue(field, context, rule));
}

QString ContextTemplate::source(Field field, const AuthContext &context,
                                const std::optional<ContextRuleMatch> &rule)
{
    // The tray's checks are no setting of gcloud's.
    if (field == Field::auth)
        return QString();
    if (const auto *sourced = sourcedValue(field, context))
        return *sourced ? ValueSources::stringValue((*sourced)->source) : QString();
    if (isRuleField(field)) {
        // A source without a value would label nothing, so a rule with an empty label has no
        // {rule.source} either.
        if (!rule || value(field, context, rule).isEmpty())
            return QString();
        // Where the matched value came from.
        const Field matched = rule->rule.target == ContextRule::Target::configuration
                                  ? Field::configuration
                              : rule->rule.target == ContextRule::Target::project ? Field::project
                                                                                  : Field::account;
        // This recurses once at most: the matched field is the configuration, project or account,
        // which sourcedValue() answers above.
        return source(matched, context);
    }
    // The ADC's fields come from the credentials file in use.
    if (value(field, context).isEmpty() || !context.adcState.path)
        return QString();
    return ValueSources::stringValue(context.adcState.source);
}

QString ContextTemplate::render(const AuthContext &context,
                                const std::optional<ContextRuleMatch> &rule, Escaping escaping,
                                const CredentialHealth &credentials) const
{
    // Without fields the whole template is one text. It has to return here, since the loop would
    // find no value and the label would come out empty.
    if (m_references.isEmpty())
        return m_texts.constFirst();
    QString label;
    bool anyValue = false;
    // Take "[{configuration}:{project}@{region}]" with dev, no project and r1: the ":" goes with
    // the project, giving "[dev@r1]". With no configuration but project p, the ":" goes too, as p
    // is then the first value shown: "[p@r1]".
    for (qsizetype i = 0; i < m_references.size(); ++i) {
        const Reference &reference = m_references[i];
        // The order of these cases matters. {auth} must be answered before the last two: value()
        // is called without the credentials here and would report nothing, and rawValue() does not
        // handle it. Sources and authText() are used as they come, while other values pass through
        // InertText in one of its two forms.
        const QString shown = reference.source ? source(reference.field, context, rule)
                              : reference.field == Field::auth ? authText(credentials)
                              : escaping == Escaping::oneLine
                                  ? value(reference.field, context, rule)
                                  : InertText::forPrompt(rawValue(reference.field, context, rule));
        if (shown.isEmpty())
            continue;
        // The first field's text is the prefix, added below; any other goes
        // with its field.
        if (anyValue)
            label += m_texts[i];
        label += shown;
        anyValue = true;
    }
    if (!anyValue)
        return QString();
    return m_texts.constFirst() + label + m_texts.constLast();
}
