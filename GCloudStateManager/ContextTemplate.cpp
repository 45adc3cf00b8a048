#include "GCloudStateManager/ContextTemplate.h"

#include <algorithm>

const QList<ContextTemplate::Field> ContextTemplate::allFields{
    Field::configuration, Field::project, Field::account, Field::impersonation,
    Field::region,        Field::zone,    Field::adcType, Field::quotaProject,
};

QString ContextTemplate::name(Field field)
{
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
    }
    Q_UNREACHABLE();
    return QString();
}

namespace {

std::optional<ContextTemplate::Field> fieldNamed(const QString &name)
{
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

QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

std::expected<ContextTemplate, AppError> ContextTemplate::parse(const QString &text)
{
    ContextTemplate result;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == u'{' || c == u'}') && doubled) {
            literal += c;
            ++i;
            continue;
        }
        if (c != u'{') {
            literal += c;
            continue;
        }
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0) {
            return std::unexpected(AppError::unknown(
                QStringLiteral("unclosed '{' at character %1 of the template").arg(i + 1)));
        }
        const QString name = text.mid(i + 1, close - i - 1);
        const auto field = fieldNamed(name);
        if (!field) {
            return std::unexpected(
                AppError::unknown(QStringLiteral("unknown field '{%1}' in the template; the "
                                                 "fields are %2")
                                      .arg(name, fieldList())));
        }
        result.m_texts.append(literal);
        result.m_fields.append(*field);
        literal.clear();
        i = close;
    }
    result.m_texts.append(literal);
    return result;
}

bool ContextTemplate::uses(Field field) const
{
    return m_fields.contains(field);
}

QString ContextTemplate::value(Field field, const AuthContext &context)
{
    const auto text = [](const std::optional<QString> &value) {
        return oneLine(value.value_or(QString()));
    };
    const ConfigProperties properties =
        context.activeConfiguration ? context.activeConfiguration->properties : ConfigProperties{};
    switch (field) {
    case Field::configuration:
        return oneLine(context.activeConfiguration ? context.activeConfiguration->name : QString());
    case Field::project:
        return oneLine(context.activeProject ? context.activeProject->id : QString());
    case Field::account:
        return oneLine(context.activeAccount ? context.activeAccount->email : QString());
    case Field::impersonation:
        return oneLine(context.impersonatedServiceAccount
                           ? context.impersonatedServiceAccount->email
                           : QString());
    case Field::region:
        return text(properties.region);
    case Field::zone:
        return text(properties.zone);
    case Field::adcType:
        return context.adcState.type == ADCType::none
                   ? QString()
                   : ADCTypes::stringValue(context.adcState.type);
    case Field::quotaProject:
        return text(context.adcState.quotaProject);
    }
    Q_UNREACHABLE();
    return QString();
}

QString ContextTemplate::render(const AuthContext &context) const
{
    if (m_fields.isEmpty())
        return m_texts.constFirst();
    QString label;
    bool anyValue = false;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const QString shown = value(m_fields[i], context);
        if (shown.isEmpty())
            continue;
        // The first field's text is the prefix, kept below; any other goes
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
