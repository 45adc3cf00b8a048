#include "CLI/GCloudJSONParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <simdjson.h>

#include <algorithm>

namespace {

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// Reads the keys of one JSON object. The first problem is recorded and
// reported by the caller; reads after it return empty values, so a record can
// be built in one expression and checked once.
class Fields {
public:
    Fields(QJsonObject object, QString *problem, QString keyPath = {})
        : m_object(std::move(object)), m_problem(problem), m_keyPath(std::move(keyPath))
    {
    }

    QString requiredString(QLatin1StringView key) const
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return {};
        if (!value.isString()) {
            wrongType(key, value, "a string");
            return {};
        }
        return value.toString();
    }

    bool requiredBool(QLatin1StringView key) const
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return false;
        if (!value.isBool()) {
            wrongType(key, value, "a boolean");
            return false;
        }
        return value.toBool();
    }

    // Missing and null both mean absent.
    std::optional<QString> optionalString(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            wrongType(key, value, "a string");
            return std::nullopt;
        }
        return value.toString();
    }

    // A missing or null object reads as an empty one, whose keys are all absent.
    Fields optionalObject(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isUndefined() && !value.isNull() && !value.isObject())
            wrongType(key, value, "an object");
        return Fields(value.toObject(), m_problem, m_keyPath + key + QLatin1Char('.'));
    }

private:
    // The value of a required key, or Undefined (with the problem recorded)
    // when it is missing or null.
    QJsonValue present(QLatin1StringView key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined())
            record(key, QStringLiteral("is missing"));
        else if (value.isNull())
            record(key, QStringLiteral("is null"));
        else
            return value;
        return QJsonValue(QJsonValue::Undefined);
    }

    void wrongType(QLatin1StringView key, const QJsonValue &value, const char *expected) const
    {
        record(
            key,
            QStringLiteral("is %1, expected %2").arg(typeName(value), QLatin1StringView(expected)));
    }

    void record(QLatin1StringView key, const QString &what) const
    {
        if (m_problem->isEmpty())
            *m_problem = QStringLiteral("key \"%1%2\" %3").arg(m_keyPath, key, what);
    }

    QJsonObject m_object;
    QString *m_problem;
    QString m_keyPath;
};

std::expected<QJsonDocument, QString> decode(const QString &output)
{
    const QByteArray bytes = output.toUtf8();
    const bool blank = std::all_of(bytes.cbegin(), bytes.cend(),
                                   [](char ch) { return QChar::isSpace(uchar(ch)); });
    if (blank)
        return std::unexpected(QStringLiteral("the output is empty"));
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("not valid JSON: %1 at offset %2")
                                   .arg(error.errorString())
                                   .arg(error.offset));
    return document;
}

// Decodes an array of objects, building one record from each element.
template <typename Record, typename Build>
std::expected<QList<Record>, AppError> parseArray(const QString &output, Build build)
{
    const auto fail = [](const QString &description) {
        return std::unexpected(
            AppError::parseError(QStringLiteral("Failed to parse JSON: ") + description));
    };
    const auto document = decode(output);
    if (!document)
        return fail(document.error());
    if (!document->isArray())
        return fail(QStringLiteral("expected a JSON array, found an object"));
    const QJsonArray array = document->array();
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonValue element = array.at(index);
        if (!element.isObject())
            return fail(QStringLiteral("element %1 is %2, expected an object")
                            .arg(index)
                            .arg(typeName(element)));
        QString problem;
        Record record = build(Fields(element.toObject(), &problem));
        if (!problem.isEmpty())
            return fail(QStringLiteral("element %1: %2").arg(index).arg(problem));
        records.append(std::move(record));
    }
    return records;
}

// --- The project list through simdjson ---------------------------------------
//
// A long project list is decoded with simdjson, about ten times faster than
// QJsonDocument. It must give exactly what the QJsonDocument path gives, so
// it takes only documents on which the two surely agree and answers nothing
// for every other one; the QJsonDocument path then decides, and words any
// failure as it always has. Where they could differ:
// - a key given twice: QJsonObject keeps the last value, so that is read here;
// - a number that underflows to zero (1e-400) is refused by QJsonDocument,
//   taken as 0 by simdjson: a floating zero anywhere sends the document on;
// - nesting: QJsonDocument allows 1024 levels; simdjson stops earlier here;
// - whatever simdjson refuses and QJsonDocument takes (a byte-order mark,
//   "1.", a lone surrogate escape, control characters in strings) is sent on
//   by simdjson's own error.

constexpr size_t simdjsonDepth = 512;

bool decodesAsQJsonDocumentDoes(simdjson::dom::element value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::DOUBLE:
        return double(value) != 0.0;
    case simdjson::dom::element_type::ARRAY:
        for (const simdjson::dom::element item : simdjson::dom::array(value)) {
            if (!decodesAsQJsonDocumentDoes(item))
                return false;
        }
        return true;
    case simdjson::dom::element_type::OBJECT:
        for (const simdjson::dom::key_value_pair field : simdjson::dom::object(value)) {
            if (!decodesAsQJsonDocumentDoes(field.value))
                return false;
        }
        return true;
    default:
        return true;
    }
}

QString text(simdjson::dom::element value)
{
    const std::string_view view(value);
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// One parser for the thread's life (the main thread's, in the application):
// a new one for every listing allocates its buffers afresh, and touching
// their new pages costs more than the parse. Its buffers grow to the longest
// list seen and stay; the depth is set once.
simdjson::dom::parser &reusedParser()
{
    thread_local simdjson::dom::parser parser = [] {
        simdjson::dom::parser made;
        // Failing here, it allocates on its first parse (with its own depth).
        const simdjson::error_code allocated = made.allocate(64 * 1024, simdjsonDepth);
        Q_UNUSED(allocated);
        return made;
    }();
    return parser;
}

// The list when every element is a complete project record; nothing otherwise.
std::optional<QList<Project>> projectsThroughSimdjson(const QByteArray &bytes)
{
    simdjson::dom::parser &parser = reusedParser();
    // simdjson reads a little past the end of the text: where the bytes have
    // no room for that, it parses a padded copy of its own.
    const bool padded = bytes.capacity() - bytes.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    simdjson::dom::element document;
    if (parser.parse(bytes.constData(), size_t(bytes.size()), !padded).get(document) !=
        simdjson::SUCCESS)
        return std::nullopt;
    simdjson::dom::array array;
    if (document.get_array().get(array) != simdjson::SUCCESS)
        return std::nullopt;

    QList<Project> projects;
    projects.reserve(qsizetype(array.size()));
    for (const simdjson::dom::element element : array) {
        simdjson::dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS)
            return std::nullopt;
        std::optional<simdjson::dom::element> id, name, number;
        for (const simdjson::dom::key_value_pair field : object) {
            if (!decodesAsQJsonDocumentDoes(field.value))
                return std::nullopt;
            if (field.key == "projectId")
                id = field.value;
            else if (field.key == "name")
                name = field.value;
            else if (field.key == "projectNumber")
                number = field.value;
        }
        if (!id || !id->is_string() || !name || !name->is_string())
            return std::nullopt;
        std::optional<QString> projectNumber;
        if (number && number->is_string())
            projectNumber = text(*number);
        else if (number && !number->is_null())
            return std::nullopt;
        projects.append(Project{.id = text(*id),
                                .name = text(*name),
                                .projectNumber = std::move(projectNumber),
                                .isPinned = false,
                                .lastUsed = std::nullopt});
    }
    return projects;
}

// Every document simdjson did not take, decided and worded as always.
std::expected<QList<Project>, AppError> projectsThroughQJsonDocument(const QString &output)
{
    return parseArray<Project>(output, [](const Fields &json) {
        return Project{.id = json.requiredString(QLatin1StringView("projectId")),
                       .name = json.requiredString(QLatin1StringView("name")),
                       .projectNumber = json.optionalString(QLatin1StringView("projectNumber")),
                       .isPinned = false,
                       .lastUsed = std::nullopt};
    });
}

} // namespace

namespace GCloudJSONParser {

std::expected<QList<Project>, AppError> parseProjects(const QByteArray &output)
{
    if (auto projects = projectsThroughSimdjson(output))
        return std::move(*projects);
    // As the process runner takes output that is not UTF-8: as no text.
    return projectsThroughQJsonDocument(output.isValidUtf8() ? QString::fromUtf8(output)
                                                             : QString());
}

std::expected<QList<Project>, AppError> parseProjects(const QString &output)
{
    if (auto projects = projectsThroughSimdjson(output.toUtf8()))
        return std::move(*projects);
    return projectsThroughQJsonDocument(output);
}

std::expected<QList<Account>, AppError> parseAccounts(const QString &output)
{
    return parseArray<Account>(output, [](const Fields &json) {
        const QString email = json.requiredString(QLatin1StringView("account"));
        const QString status = json.requiredString(QLatin1StringView("status"));
        const auto type = json.optionalString(QLatin1StringView("account_type"));
        return Account{.email = email,
                       .isActive = status == QLatin1StringView("ACTIVE"),
                       .accountType = type == QLatin1StringView("SERVICE_ACCOUNT")
                                          ? AccountType::serviceAccount
                                          : AccountType::user};
    });
}

std::expected<QList<Configuration>, AppError> parseConfigurations(const QString &output)
{
    return parseArray<Configuration>(output, [](const Fields &json) {
        const QString name = json.requiredString(QLatin1StringView("name"));
        const bool isActive = json.requiredBool(QLatin1StringView("is_active"));
        const Fields core = json.optionalObject(QLatin1StringView("properties"))
                                .optionalObject(QLatin1StringView("core"));
        // The list shows only core properties; the others come from the files.
        return Configuration{.name = name,
                             .isActive = isActive,
                             .properties = ConfigProperties{
                                 .project = core.optionalString(QLatin1StringView("project")),
                                 .account = core.optionalString(QLatin1StringView("account")),
                                 .region = std::nullopt,
                                 .zone = std::nullopt,
                                 .impersonateServiceAccount = std::nullopt}};
    });
}

std::expected<QList<ServiceAccount>, AppError> parseServiceAccounts(const QString &output,
                                                                    const QString &projectId)
{
    return parseArray<ServiceAccount>(output, [&projectId](const Fields &json) {
        const QString email = json.requiredString(QLatin1StringView("email"));
        auto displayName = json.optionalString(QLatin1StringView("displayName"));
        if (displayName && displayName->isEmpty())
            displayName.reset();
        return ServiceAccount{.email = email, .projectId = projectId, .displayName = displayName};
    });
}

std::expected<ConfigProperties, QString> parseConfigProperties(const QString &output)
{
    const auto document = decode(output);
    if (!document)
        return std::unexpected(document.error());
    if (!document->isObject())
        return std::unexpected(QStringLiteral("expected a JSON object, found an array"));
    QString problem;
    const Fields json(document->object(), &problem);
    const Fields core = json.optionalObject(QLatin1StringView("core"));
    const Fields compute = json.optionalObject(QLatin1StringView("compute"));
    const Fields auth = json.optionalObject(QLatin1StringView("auth"));
    ConfigProperties properties{.project = core.optionalString(QLatin1StringView("project")),
                                .account = core.optionalString(QLatin1StringView("account")),
                                .region = compute.optionalString(QLatin1StringView("region")),
                                .zone = compute.optionalString(QLatin1StringView("zone")),
                                .impersonateServiceAccount = auth.optionalString(
                                    QLatin1StringView("impersonate_service_account"))};
    if (!problem.isEmpty())
        return std::unexpected(problem);
    return properties;
}

} // namespace GCloudJSONParser
