/*
 * Feeds literal gcloud output to the five parse functions and compares the whole result, records
 * or error, with a value built by hand. QTest calls each slot whose name ends in _data first, then
 * runs the slot of the same name once per row, handing over the columns by name through QFETCH.
 * The four list operations report an AppError whose text carries a fixed prefix, while
 * parseConfigProperties reports the bare description as a string. Project lists are checked more
 * closely: as text, as bytes, and several in a row, because their decoder outlives a single call.
 */
#include "CLI/GCloudJSONParser.h"

#include <QTest>

using namespace GCloudJSONParser;

using Projects = std::expected<QList<Project>, AppError>;
using Accounts = std::expected<QList<Account>, AppError>;
using Configurations = std::expected<QList<Configuration>, AppError>;
using ServiceAccounts = std::expected<QList<ServiceAccount>, AppError>;
using Properties = std::expected<ConfigProperties, QString>;

// QTest keeps row values as meta types, so each column type has to be declared. The aliases are
// needed here too: the macro takes one argument, and the comma inside std::expected<..., AppError>
// would split it in two.
Q_DECLARE_METATYPE(Projects)
Q_DECLARE_METATYPE(Accounts)
Q_DECLARE_METATYPE(Configurations)
Q_DECLARE_METATYPE(ServiceAccounts)
Q_DECLARE_METATYPE(Properties)

namespace {

// Returns std::unexpected rather than one of the aliases, so the same value converts to, and
// compares with, the result of any list operation. The prefix is added here, which lets the rows
// hold just the part that differs.
std::unexpected<AppError> failure(const QString &description)
{
    return std::unexpected(AppError::parseError("Failed to parse JSON: " + description));
}

// The number defaults to absent, so rows where projectNumber is missing or null simply leave it
// out.
Project project(const QString &id, const QString &name,
                std::optional<QString> number = std::nullopt)
{
    return Project{.id = id,
                   .name = name,
                   .projectNumber = number,
                   .isPinned = false,
                   .lastUsed = std::nullopt};
}

// Takes the project before the account, although the JSON in the rows has them the other way
// round; both are optional strings, so swapping them still compiles. Region, zone and
// impersonation are fixed as absent because a configuration list is expected to report just the
// core properties.
Configuration configuration(const QString &name, bool isActive, std::optional<QString> project,
                            std::optional<QString> account)
{
    return Configuration{.name = name,
                         .isActive = isActive,
                         .properties = ConfigProperties{.project = project,
                                                        .account = account,
                                                        .region = std::nullopt,
                                                        .zone = std::nullopt,
                                                        .impersonateServiceAccount = std::nullopt}};
}

} // namespace

// A new table-driven test needs both slots, with names that differ just in the _data suffix.
// Q_OBJECT in a .cpp file is also why the generated .moc file is included at the end.
class tst_GCloudJSONParser : public QObject {
    Q_OBJECT
private slots:
    void documentFailures_data();
    void documentFailures();
    void projects_data();
    void projects();
    void projectsWhereTheDecodersDiffer_data();
    void projectsWhereTheDecodersDiffer();
    void projectsOneAfterAnother();
    void accounts_data();
    void accounts();
    void configurations_data();
    void configurations();
    void serviceAccounts_data();
    void serviceAccounts();
    void configProperties_data();
    void configProperties();
};

// Failures of the document as a whole, the same for every list operation.
void tst_GCloudJSONParser::documentFailures_data()
{
    // The descriptions stand without any prefix; the test adds it through failure().
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("description");
    QTest::newRow("empty output") << ""
                                  << "the output is empty";
    // White space alone counts as empty and gets that message, not a JSON syntax error.
    QTest::newRow("only white space") << " \n"
                                      << "the output is empty";
    // The offending E is at index 0, yet the expected offset is 1: the position reported is the
    // one after the character.
    QTest::newRow("not JSON") << "ERROR: (gcloud) offline"
                              << "not valid JSON: illegal value at offset 1";
    // The text is 12 characters long, so offset 12 is its end, where the closing bracket was still
    // awaited.
    QTest::newRow("cut short") << R"([{"a": "b"},)"
                               << "not valid JSON: unterminated array at offset 12";
    QTest::newRow("object instead of array") << "{}"
                                             << "expected a JSON array, found an object";
    // The first element is complete for every record type.
    QTest::newRow("element not an object")
        << R"([{"projectId":"p","name":"n","account":"a","status":"","email":"e",
                "is_active":true}, 7])"
        << "element 1 is a number, expected an object";
    // Null has its own wording, "is null", where other types read "is a number" and so on.
    // Elements are counted from 0.
    QTest::newRow("null element") << "[null]"
                                  << "element 0 is null, expected an object";
}

void tst_GCloudJSONParser::documentFailures()
{
    QFETCH(QString, output);
    QFETCH(QString, description);
    // One text goes through all four operations, so a row here has to be wrong in a way that does
    // not depend on the keys of a record type.
    QCOMPARE(parseProjects(output), failure(description));
    QCOMPARE(parseAccounts(output), failure(description));
    QCOMPARE(parseConfigurations(output), failure(description));
    // The project argument plays no part in the expected error.
    QCOMPARE(parseServiceAccounts(output, "p"), failure(description));
    // Calling error() is valid only on a failed result; the comparisons above leave the function
    // first if parsing succeeded. For "[null]" the full text is "Failed to parse gcloud output:
    // Failed to parse JSON: element 0 is null, expected an object".
    QCOMPARE(parseProjects(output).error().errorDescription(),
             "Failed to parse gcloud output: Failed to parse JSON: " + description);
}

void tst_GCloudJSONParser::projects_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Projects>("expected");
    // A list without elements is a success with no projects, unlike output that is empty.
    QTest::newRow("empty list") << "[]" << Projects(QList<Project>{});
    QTest::newRow("gcloud's shape, order kept, extra keys ignored")
        << R"([{"createTime":"2020-01-01T00:00:00Z","labels":{"env":"dev"},
               "lifecycleState":"ACTIVE","name":"Zeta","parent":{"id":"1","type":"folder"},
               "projectId":"z-1","projectNumber":"123"},
              {"name":" Alpha é ","projectId":"a-2"}])"
        << Projects(QList{project("z-1", "Zeta", "123"), project("a-2", " Alpha é ")});
    // For an optional key null means absent; the null projectId further down fails because that
    // key is required.
    QTest::newRow("null projectNumber is absent")
        << R"([{"projectId":"p","name":"n","projectNumber":null}])"
        << Projects(QList{project("p", "n")});
    // One bad element refuses the whole list: element 0 is complete here, but no partial result
    // comes back with the error.
    QTest::newRow("numeric projectNumber fails the list")
        << R"([{"projectId":"p","name":"n"},{"projectId":"q","name":"m","projectNumber":42}])"
        << Projects(failure(R"(element 1: key "projectNumber" is a number, expected a string)"));
    QTest::newRow("missing name") << R"([{"projectId":"p"}])"
                                  << Projects(failure(R"(element 0: key "name" is missing)"));
    // Null in a required key is told apart from a missing key by its message.
    QTest::newRow("null projectId") << R"([{"projectId":null,"name":"n"}])"
                                    << Projects(failure(R"(element 0: key "projectId" is null)"));
    QTest::newRow("key names are exact")
        << R"([{"projectID":"p","name":"n"}])"
        << Projects(failure(R"(element 0: key "projectId" is missing)"));
}

void tst_GCloudJSONParser::projects()
{
    QFETCH(QString, output);
    QFETCH(Projects, expected);
    QCOMPARE(parseProjects(output), expected);
    // As bytes, the way gcloud printed them, with and without room after
    // them for the decoder to read past the end.
    QByteArray bytes = output.toUtf8();
    // Bytes go to a different overload than the QString above, and have to give the same result.
    QCOMPARE(parseProjects(bytes), expected);
    // Only the spare capacity changes between the two calls; the content stays the same.
    bytes.squeeze();
    QCOMPARE(parseProjects(bytes), expected);
}

// The project list is decoded by a faster decoder than the other lists; where
// the two decoders differ, the list still comes out as QJsonDocument reads it.
void tst_GCloudJSONParser::projectsWhereTheDecodersDiffer_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Projects>("expected");
    // 600 arrays inside each other, 1200 characters. Inside the record they sit below the outer
    // array and object, so the innermost is at level 602.
    const QString deep = QString(600, u'[') + QString(600, u']');
    // projectId is "a" first and "b" later, and "b" is expected.
    QTest::newRow("a key given twice: the last counts")
        << R"([{"projectId":"a","name":"n","projectId":"b"}])"
        << Projects(QList{project("b", "n")});
    // 1e-400 is too small for a double. The number takes up offsets 34 to 39, so 40 is the place
    // right after it. The whole document is refused although nothing reads "x".
    QTest::newRow("a number that underflows, in a key not read")
        << R"([{"projectId":"p","name":"n","x":[1e-400]}])"
        << Projects(failure("not valid JSON: illegal number at offset 40"));
    // Counterpart of the row above: a value of zero is not in itself an underflow, so 0.0 has to
    // pass.
    QTest::newRow("a floating zero is fine")
        << R"([{"projectId":"p","name":"n","x":0.0}])" << Projects(QList{project("p", "n")});
    // These 30 digits exceed the largest 64-bit integer, which has 20, but the size alone must not
    // refuse the document.
    QTest::newRow("an integer beyond 64 bits")
        << R"([{"projectId":"p","name":"n","x":123456789012345678901234567890}])"
        << Projects(QList{project("p", "n")});
    // The mark is a single character in the QString pass and three bytes in the UTF-8 pass; both
    // have to skip it.
    QTest::newRow("a byte-order mark")
        << QString(QChar(0xfeff)) + R"([{"projectId":"p","name":"n"}])"
        << Projects(QList{project("p", "n")});
    QTest::newRow("600 levels of nesting") << R"([{"projectId":"p","name":"n","x":)" + deep + "}]"
                                           << Projects(QList{project("p", "n")});
    // The raw literal passes the backslash on, so the input is plain ASCII and survives toUtf8().
    // Decoding the escape must yield the unpaired code unit 0xd800 itself, not a replacement
    // character.
    QTest::newRow("a lone surrogate escape")
        << R"([{"projectId":"p","name":"\ud800"}])"
        << Projects(QList{project("p", QString(QChar(0xd800)))});
    // The JSON standard wants control characters escaped, yet a raw one is accepted and kept. A
    // C++ hex escape takes all hex digits that follow, so \x01b is the one character 0x1b, in the
    // input and in the expected name alike.
    QTest::newRow("a control character in a string")
        << "[{\"projectId\":\"p\",\"name\":\"a\x01b\"}]" << Projects(QList{project("p", "a\x01b")});
}

void tst_GCloudJSONParser::projectsWhereTheDecodersDiffer()
{
    QFETCH(QString, output);
    QFETCH(Projects, expected);
    QCOMPARE(parseProjects(output), expected);
    // The text and byte overloads must agree in each of these special cases.
    QCOMPARE(parseProjects(output.toUtf8()), expected);
}

// The decoder is kept from one list to the next: a long list, a short one,
// a refused one and a long one again each come out whole.
void tst_GCloudJSONParser::projectsOneAfterAnother()
{
    // Builds the JSON and the expected records in one loop so they cannot drift apart. A count of
    // 2 gives ids p-0 and p-1 with names "Name 0" and "Name 1".
    const auto list = [](int count) {
        QByteArray text = "[";
        QList<Project> expected;
        for (int i = 0; i < count; ++i) {
            const QByteArray id = "p-" + QByteArray::number(i);
            // The first record gets no comma before it. The explicit QByteArray gives operator+ a
            // class operand; two plain character pointers could not be added.
            text += (i ? ",{" : "{") + QByteArray(R"("projectId":")") + id + R"(","name":"Name )" +
                    QByteArray::number(i) + R"("})";
            expected.append(project(QString::fromLatin1(id), "Name " + QString::number(i)));
        }
        return std::pair{text + "]", expected};
    };
    // 2000 records make about 80 kB of text, against two records for the short list.
    const auto [longText, longList] = list(2000);
    const auto [shortText, shortList] = list(2);
    QCOMPARE(parseProjects(longText), Projects(longList));
    // Anything left over from the 2000 records before would show up here as extra or wrong
    // projects.
    QCOMPARE(parseProjects(shortText), Projects(shortList));
    QCOMPARE(parseProjects(QByteArray(R"([{"projectId":"p"}])")),
             Projects(failure(R"(element 0: key "name" is missing)")));
    // A refusal must leave nothing behind that spoils the next good list.
    QCOMPARE(parseProjects(longText), Projects(longList));
    // Bytes that are not UTF-8 are no text, as the process runner reads them.
    QCOMPARE(parseProjects(QByteArray("[{\"projectId\":\"caf\xe9\",\"name\":\"n\"}]")),
             parseProjects(QString()));
}

void tst_GCloudJSONParser::accounts_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Accounts>("expected");
    const auto account = [](const char *email, bool active, AccountType type) {
        return Account{.email = email, .isActive = active, .accountType = type};
    };
    // Without account_type the account is a user. An empty status is valid and means not active,
    // so just the exact text "ACTIVE" sets the flag.
    QTest::newRow("active user and service account")
        << R"([{"account":"me@x.com","status":"ACTIVE"},
              {"account":"sa@p.iam.gserviceaccount.com","status":"",
               "account_type":"SERVICE_ACCOUNT"}])"
        << Accounts(
               QList{account("me@x.com", true, AccountType::user),
                     account("sa@p.iam.gserviceaccount.com", false, AccountType::serviceAccount)});
    // Lower-case values are not errors: they fall back to inactive and to user.
    QTest::newRow("comparisons are case-sensitive")
        << R"([{"account":"a","status":"active","account_type":"service_account"}])"
        << Accounts(QList{account("a", false, AccountType::user)});
    QTest::newRow("null or other account_type is a user")
        << R"([{"account":"a","status":"ACTIVE","account_type":null},
              {"account":"b","status":"","account_type":"USER"}])"
        << Accounts(QList{account("a", true, AccountType::user),
                          account("b", false, AccountType::user)});
    // Unknown status values are tolerated, but the key itself is required.
    QTest::newRow("missing status")
        << R"([{"account":"a"}])" << Accounts(failure(R"(element 0: key "status" is missing)"));
    // Null and unknown text pass as a user; a value that is no string at all fails the list.
    QTest::newRow("account_type of the wrong type")
        << R"([{"account":"a","status":"","account_type":1}])"
        << Accounts(failure(R"(element 0: key "account_type" is a number, expected a string)"));
}

void tst_GCloudJSONParser::accounts()
{
    QFETCH(QString, output);
    QFETCH(Accounts, expected);
    QCOMPARE(parseAccounts(output), expected);
}

void tst_GCloudJSONParser::configurations_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Configurations>("expected");
    // The region and the impersonated account are in the input on purpose: the expected
    // configurations still have them absent.
    QTest::newRow("core properties only; others always absent")
        << R"([{"is_active":true,"name":"default",
               "properties":{"core":{"account":"me@x.com","project":"p"},
               "compute":{"region":"europe-west1"},"auth":{"impersonate_service_account":"sa@p"}}},
              {"is_active":false,"name":"work","properties":{"core":{"project":"w"}}}])"
        << Configurations(QList{configuration("default", true, "p", "me@x.com"),
                                configuration("work", false, "w", std::nullopt)});
    // Three ways to have no core section, each giving a configuration without project and account
    // rather than an error.
    QTest::newRow("no core, no properties, null properties")
        << R"([{"is_active":false,"name":"a","properties":{"compute":{"zone":"z"}}},
              {"is_active":false,"name":"b"},{"is_active":false,"name":"c","properties":null}])"
        << Configurations(QList{configuration("a", false, std::nullopt, std::nullopt),
                                configuration("b", false, std::nullopt, std::nullopt),
                                configuration("c", false, std::nullopt, std::nullopt)});
    // The text "true" is not converted to a boolean.
    QTest::newRow("is_active as text")
        << R"([{"is_active":"true","name":"a"}])"
        << Configurations(failure(R"(element 0: key "is_active" is a string, expected a boolean)"));
    QTest::newRow("missing is_active")
        << R"([{"name":"a"}])"
        << Configurations(failure(R"(element 0: key "is_active" is missing)"));
    // The key is named by its full path, joined with dots, after the index of its element. Element
    // 0 is valid, yet it is not returned.
    QTest::newRow("nested value of the wrong type")
        << R"([{"is_active":true,"name":"a"},
              {"is_active":true,"name":"b","properties":{"core":{"project":5}}}])"
        << Configurations(failure(
               R"(element 1: key "properties.core.project" is a number, expected a string)"));
    // Null is allowed for properties, but an empty array is the wrong type.
    QTest::newRow("properties not an object")
        << R"([{"is_active":true,"name":"a","properties":[]}])"
        << Configurations(
               failure(R"(element 0: key "properties" is an array, expected an object)"));
}

void tst_GCloudJSONParser::configurations()
{
    QFETCH(QString, output);
    QFETCH(Configurations, expected);
    QCOMPARE(parseConfigurations(output), expected);
}

void tst_GCloudJSONParser::serviceAccounts_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<ServiceAccounts>("expected");
    // The fields are email, project and display name. The project is the "proj" the test passes
    // in, so the "other" of the first element has to be ignored. An empty, null or missing
    // displayName all come out as absent.
    QTest::newRow("project from the argument, empty name absent")
        << R"([{"email":"a@p.iam","displayName":"Deployer","projectId":"other"},
              {"email":"b@p.iam","displayName":""},{"email":"c@p.iam","displayName":null},
              {"email":"d@p.iam"}])"
        << ServiceAccounts(QList<ServiceAccount>{{"a@p.iam", "proj", QString("Deployer")},
                                                 {"b@p.iam", "proj", std::nullopt},
                                                 {"c@p.iam", "proj", std::nullopt},
                                                 {"d@p.iam", "proj", std::nullopt}});
    QTest::newRow("missing email")
        << R"([{"displayName":"x"}])"
        << ServiceAccounts(failure(R"(element 0: key "email" is missing)"));
    // False is not treated like an empty name: the wrong type fails the list.
    QTest::newRow("displayName of the wrong type")
        << R"([{"email":"a","displayName":false}])"
        << ServiceAccounts(
               failure(R"(element 0: key "displayName" is a boolean, expected a string)"));
}

void tst_GCloudJSONParser::serviceAccounts()
{
    QFETCH(QString, output);
    QFETCH(ServiceAccounts, expected);
    // The argument must stay equal to the project written in the expected rows.
    QCOMPARE(parseServiceAccounts(output, "proj"), expected);
}

void tst_GCloudJSONParser::configProperties_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<Properties>("expected");
    // The initializer order is project, account, region, zone, impersonated account, while the
    // input has the account first. Keys the parser does not know, such as disable_usage_reporting,
    // are ignored.
    QTest::newRow("every section")
        << R"({"core":{"account":"me@x.com","project":"p","disable_usage_reporting":"True"},
              "compute":{"region":"r","zone":"z"},
              "auth":{"impersonate_service_account":"sa@p.iam"}})"
        << Properties(ConfigProperties{"p", "me@x.com", "r", "z", "sa@p.iam"});
    // A null section counts as a missing one.
    QTest::newRow("missing sections and keys are absent")
        << R"({"core":{"project":"p"},"auth":null})"
        << Properties(
               ConfigProperties{"p", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    QTest::newRow("empty object") << "{}" << Properties(ConfigProperties{});
    // The error has neither the "Failed to parse JSON" prefix nor an element index, since there is
    // one object and the error type is a plain string.
    QTest::newRow("wrong type: the bare description")
        << R"({"compute":{"zone":["z"]}})"
        << Properties(
               std::unexpected(QString(R"(key "compute.zone" is an array, expected a string)")));
    QTest::newRow("section of the wrong type")
        << R"({"auth":"x"})"
        << Properties(std::unexpected(QString(R"(key "auth" is a string, expected an object)")));
    // Mirror image of the list operations, which refuse "{}" as an object where an array is
    // expected.
    QTest::newRow("array instead of object")
        << "[]" << Properties(std::unexpected(QString("expected a JSON object, found an array")));
    QTest::newRow("empty output") << ""
                                  << Properties(std::unexpected(QString("the output is empty")));
}

void tst_GCloudJSONParser::configProperties()
{
    QFETCH(QString, output);
    QFETCH(Properties, expected);
    QCOMPARE(parseConfigProperties(output), expected);
}

// Starts a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_GCloudJSONParser)
#include "tst_GCloudJSONParser.moc"
