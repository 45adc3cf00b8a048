// The five GCloudJSONParser operations on arbitrary text. The first byte picks
// the operation ("0" projects, "1" accounts, "2" configurations, "3" service
// accounts, "4" config properties; other bytes wrap around), so the seeds are
// gcloud's output behind one digit. Beyond not crashing, each result is checked against a small
// schema of what gcloud prints: a document that fits it parses into records
// that carry its values, one that does not fails with a one-line parse error.
#include "CLI/GCloudJSONParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

// Traps instead of using assert, so a broken expectation stops the fuzzer in builds with NDEBUG as
// well. Code after a call can rely on the condition.
void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// One key of a record: its JSON type, whether it must be there, and the keys
// of a nested object.
struct Key {
    // Looked up as Latin-1, so a key written in a schema has to stay within that range.
    const char *name;
    QJsonValue::Type type;
    bool required;
    // Read only when type is Object. The list does not own its elements, so a schema must be
    // written inside the call that uses it and not kept for later.
    std::initializer_list<Key> nested = {};
};

using Schema = std::initializer_list<Key>;

// Walks the schema, not the object, so keys the schema does not name are ignored whatever they
// hold.
bool fits(const QJsonObject &object, Schema schema)
{
    for (const Key &key : schema) {
        const QJsonValue value = object.value(QLatin1StringView(key.name));
        // A JSON null counts as a missing key: it fails a required key and passes an optional one,
        // whatever type the schema gives.
        if (value.isUndefined() || value.isNull()) {
            if (key.required)
                return false;
            continue;
        }
        if (value.type() != key.type)
            return false;
        // Nested keys are looked at only when their parent is present, so a required key inside an
        // optional object is required only together with that object.
        if (key.type == QJsonValue::Object && !fits(value.toObject(), key.nested))
            return false;
    }
    return true;
}

// The document as an array whose elements all fit the schema, or nothing.
std::optional<QJsonArray> fittingArray(const QString &text, Schema schema)
{
    // Text that is not JSON gives a null document, which the isArray test below turns away along
    // with objects.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // One unfitting element rejects the whole list. An empty array passes and is returned as an
    // empty list, which is distinct from nothing.
    for (const QJsonValue &element : array) {
        if (!element.isObject() || !fits(element.toObject(), schema))
            return std::nullopt;
    }
    return array;
}

// Missing and null both become nullopt, while "" stays a present, empty string. Callers compare
// optionals, so that difference counts.
std::optional<QString> optionalString(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// Meant for required keys of an object that has passed fits. On anything but a string toString
// gives an empty result, which would hide a mismatch.
QString string(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key)).toString();
}

// Holds for every list operation: the parser must accept exactly the texts that fit the schema. It
// runs before the per-record loops, which depend on it to index expected.
template <typename Record>
void checkListOutcome(const std::expected<QList<Record>, AppError> &result,
                      const std::optional<QJsonArray> &expected)
{
    // From here on, a result with a value means expected has one too, so it can be dereferenced
    // below.
    check(result.has_value() == expected.has_value());
    if (!result) {
        const auto *parseError = result.error().template as<AppError::ParseError>();
        check(parseError &&
              parseError->detail.startsWith(QLatin1StringView("Failed to parse JSON: ")));
        check(!result.error().errorDescription().contains(QLatin1Char('\n')));
        return;
    }
    // Equal sizes keep expected->at(i) in range in the callers' loops and show that no record was
    // dropped or added.
    check(result->size() == expected->size());
}

void fuzzProjects(const QString &text)
{
    const auto expected = fittingArray(text, {{"projectId", QJsonValue::String, true},
                                              {"name", QJsonValue::String, true},
                                              {"projectNumber", QJsonValue::String, false}});
    const auto projects = GCloudJSONParser::parseProjects(text);
    checkListOutcome(projects, expected);
    // The loop is skipped when the text was rejected. Records are compared by index, so the parser
    // must also keep the order of the array.
    for (qsizetype i = 0; projects && i < projects->size(); ++i) {
        const QJsonObject json = expected->at(i).toObject();
        const Project &project = projects->at(i);
        check(project.id == string(json, "projectId") && project.name == string(json, "name"));
        check(project.projectNumber ==
              optionalString(json.value(QLatin1StringView("projectNumber"))));
        // Neither value comes from the JSON, so a freshly parsed project must have both unset.
        check(!project.isPinned && !project.lastUsed);
    }
}

void fuzzAccounts(const QString &text)
{
    const auto expected = fittingArray(text, {{"account", QJsonValue::String, true},
                                              {"status", QJsonValue::String, true},
                                              {"account_type", QJsonValue::String, false}});
    const auto accounts = GCloudJSONParser::parseAccounts(text);
    checkListOutcome(accounts, expected);
    for (qsizetype i = 0; accounts && i < accounts->size(); ++i) {
        const QJsonObject json = expected->at(i).toObject();
        const Account &account = accounts->at(i);
        check(account.email == string(json, "account"));
        // The match is exact: "active" or an empty status fits the schema but must give an
        // inactive account.
        check(account.isActive == (string(json, "status") == QLatin1StringView("ACTIVE")));
        // A missing, null or unknown account_type compares unequal, so the account is expected to
        // be a user.
        const bool serviceAccount = json.value(QLatin1StringView("account_type")) ==
                                    QJsonValue(QStringLiteral("SERVICE_ACCOUNT"));
        check(account.accountType ==
              (serviceAccount ? AccountType::serviceAccount : AccountType::user));
    }
}

void fuzzConfigurations(const QString &text)
{
    const auto expected = fittingArray(
        text,
        {{"name", QJsonValue::String, true},
         {"is_active", QJsonValue::Bool, true},
         {"properties",
          QJsonValue::Object,
          false,
          {{"core",
            QJsonValue::Object,
            false,
            {{"project", QJsonValue::String, false}, {"account", QJsonValue::String, false}}}}}});
    const auto configurations = GCloudJSONParser::parseConfigurations(text);
    checkListOutcome(configurations, expected);
    for (qsizetype i = 0; configurations && i < configurations->size(); ++i) {
        const QJsonObject json = expected->at(i).toObject();
        // toObject gives an empty object for a missing or null level, so the chain needs no tests
        // and the lookups in core end in nullopt.
        const QJsonObject core = json.value(QLatin1StringView("properties"))
                                     .toObject()
                                     .value(QLatin1StringView("core"))
                                     .toObject();
        const Configuration &configuration = configurations->at(i);
        check(configuration.name == string(json, "name"));
        check(configuration.isActive == json.value(QLatin1StringView("is_active")).toBool());
        // Region, zone and impersonation must stay unset even if the text has them:
        // {"properties":{"compute":{"region":"x"}}} fits, since the schema ignores compute, and
        // still expects no region.
        check(configuration.properties ==
              ConfigProperties{.project = optionalString(core.value(QLatin1StringView("project"))),
                               .account = optionalString(core.value(QLatin1StringView("account"))),
                               .region = std::nullopt,
                               .zone = std::nullopt,
                               .impersonateServiceAccount = std::nullopt});
    }
}

void fuzzServiceAccounts(const QString &text)
{
    // The project is an argument, not part of the JSON, and each record must carry it unchanged.
    const QString projectId = QStringLiteral("fuzz-project");
    const auto expected = fittingArray(
        text, {{"email", QJsonValue::String, true}, {"displayName", QJsonValue::String, false}});
    const auto accounts = GCloudJSONParser::parseServiceAccounts(text, projectId);
    checkListOutcome(accounts, expected);
    for (qsizetype i = 0; accounts && i < accounts->size(); ++i) {
        const QJsonObject json = expected->at(i).toObject();
        const ServiceAccount &account = accounts->at(i);
        check(account.email == string(json, "email") && account.projectId == projectId);
        auto displayName = optionalString(json.value(QLatin1StringView("displayName")));
        // An empty displayName is expected as no name at all, unlike the other optional strings,
        // where "" is kept.
        if (displayName && displayName->isEmpty())
            displayName.reset();
        check(account.displayName == displayName);
    }
}

void fuzzConfigProperties(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject json = document.object();
    // The isObject test is needed because every key is optional: for "[]" json is an empty object,
    // which would fit by itself. "{}" does fit and must parse to properties that are all unset.
    const bool fitting =
        document.isObject() &&
        fits(json,
             {{"core",
               QJsonValue::Object,
               false,
               {{"project", QJsonValue::String, false}, {"account", QJsonValue::String, false}}},
              {"compute",
               QJsonValue::Object,
               false,
               {{"region", QJsonValue::String, false}, {"zone", QJsonValue::String, false}}},
              {"auth",
               QJsonValue::Object,
               false,
               {{"impersonate_service_account", QJsonValue::String, false}}}});
    const auto properties = GCloudJSONParser::parseConfigProperties(text);
    check(properties.has_value() == fitting);
    if (!properties) {
        // The error here is plain text rather than an AppError, so checkListOutcome cannot be
        // used. It must say something and stay on one line.
        check(!properties.error().isEmpty() && !properties.error().contains(QLatin1Char('\n')));
        return;
    }
    // A missing section reads as an empty object, so its keys come out as nullopt.
    const auto value = [&json](const char *section, const char *key) {
        return optionalString(
            json.value(QLatin1StringView(section)).toObject().value(QLatin1StringView(key)));
    };
    check(*properties == ConfigProperties{.project = value("core", "project"),
                                          .account = value("core", "account"),
                                          .region = value("compute", "region"),
                                          .zone = value("compute", "zone"),
                                          .impersonateServiceAccount =
                                              value("auth", "impersonate_service_account")});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both data[0] and size - 1 below need at least one byte.
    if (size == 0)
        return 0;
    // Invalid UTF-8 is replaced while decoding, before the text is shared, so the parser and the
    // schema check judge the same string.
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    // The cast keeps bytes below '0' from giving a negative remainder that matches no case: '/'
    // gives -1, then 255, and 255 % 5 is 0, projects. '7' gives 7 % 5, which is 2, configurations.
    switch (uint8_t(data[0] - '0') % 5) {
    case 0:
        fuzzProjects(text);
        break;
    case 1:
        fuzzAccounts(text);
        break;
    case 2:
        fuzzConfigurations(text);
        break;
    case 3:
        fuzzServiceAccounts(text);
        break;
    case 4:
        fuzzConfigProperties(text);
        break;
    }
    return 0;
}
