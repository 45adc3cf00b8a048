/*
 * Checks that a preference comes back only through the reads that fit its type, both from the
 * instance that wrote it and from a second one opened on the same file. The stored-value, removal
 * and damaged-entry tests run all five typed reads on one key with readAll and check them with
 * compareReads, so a value leaking into the wrong type fails too. Those tests work on a
 * TempPreferences file, while the last one builds Preferences directly and steers it with
 * environment variables.
 */
#include "GCloudStateManager/Preferences.h"
#include "support/TempPreferences.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using OptionalString = std::optional<QString>;
using OptionalStrings = std::optional<QStringList>;
using OptionalData = std::optional<QByteArray>;

// Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without the
// suffix then runs once per row. Rename both together.
class tst_Preferences : public QObject {
    Q_OBJECT
private slots:
    void valuesKeepTheirTypeAcrossARestart_data();
    void valuesKeepTheirTypeAcrossARestart();
    void writingNoValueRemovesTheKey();
    void damagedOrHandEditedValuesReadAsNothing_data();
    void damagedOrHandEditedValuesReadAsNothing();
    void defaultFileIsUnderTheConfigDirectoryUnlessOverridden();
};

// A default-constructed Reads is what a missing or unreadable key must give: false, 0 and three
// empty optionals. It is filled by position, so the order of the fields must match the braces in
// readAll and in the round-trip test.
struct Reads {
    bool boolean = false;
    OptionalString string;
    qint64 integer = 0;
    OptionalStrings strings;
    OptionalData data;
};

static Reads readAll(const Preferences &preferences, const QString &key)
{
    return Reads{preferences.boolForKey(key), preferences.stringForKey(key),
                 preferences.integerForKey(key), preferences.stringArrayForKey(key),
                 preferences.dataForKey(key)};
}

// A failing QCOMPARE returns from this function only, so later fields go unchecked and the calling
// test carries on unless it asks whether the test has failed.
static void compareReads(const Reads &actual, const Reads &expected)
{
    QCOMPARE(actual.boolean, expected.boolean);
    QCOMPARE(actual.string, expected.string);
    QCOMPARE(actual.integer, expected.integer);
    QCOMPARE(actual.strings, expected.strings);
    QCOMPARE(actual.data, expected.data);
}

// Each row holds the value to write, then what each of the five reads must return for it.
void tst_Preferences::valuesKeepTheirTypeAcrossARestart_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<OptionalString>("string");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<OptionalStrings>("strings");
    QTest::addColumn<OptionalData>("data");

    const OptionalString noString;
    const OptionalStrings noStrings;
    const OptionalData noData;
    // Booleans and integers read as each other: true is also 1, and in the rows below 90 and -3
    // are also true while 0 is false.
    QTest::newRow("true") << QVariant(true) << true << noString << qint64(1) << noStrings << noData;
    QTest::newRow("false") << QVariant(false) << false << noString << qint64(0) << noStrings
                           << noData;
    QTest::newRow("integer") << QVariant(qint64(90)) << true << noString << qint64(90) << noStrings
                             << noData;
    // This QVariant holds a plain int, whereas the row above holds a qint64; both must read back
    // as integers.
    QTest::newRow("negative integer")
        << QVariant(-3) << true << noString << qint64(-3) << noStrings << noData;
    QTest::newRow("integer 0") << QVariant(0) << false << noString << qint64(0) << noStrings
                               << noData;
    QTest::newRow("string") << QVariant(QStringLiteral("icon_only")) << false
                            << OptionalString(QStringLiteral("icon_only")) << qint64(0) << noStrings
                            << noData;
    // An empty string is still a value: the optional must be engaged, unlike the one for a missing
    // key. The empty array and empty data rows ask the same.
    QTest::newRow("empty string") << QVariant(QString()) << false << OptionalString(QString())
                                  << qint64(0) << noStrings << noData;
    // Strings that look like other types stay strings.
    QTest::newRow("string true") << QVariant(QStringLiteral("true")) << false
                                 << OptionalString(QStringLiteral("true")) << qint64(0) << noStrings
                                 << noData;
    QTest::newRow("string 42") << QVariant(QStringLiteral("42")) << false
                               << OptionalString(QStringLiteral("42")) << qint64(0) << noStrings
                               << noData;
    // Mixes separators, quotes, a line break, a backslash, non-ASCII characters and text
    // resembling a type tag, any of which could upset a text format.
    const QString awkward = QStringLiteral("@a, b = \"c\";\n\\ d, é ☁ integer:1");
    QTest::newRow("awkward string") << QVariant(awkward) << false << OptionalString(awkward)
                                    << qint64(0) << noStrings << noData;
    QTest::newRow("one-element array")
        << QVariant(QStringList{QStringLiteral("p1")}) << false << noString << qint64(0)
        << OptionalStrings(QStringList{QStringLiteral("p1")}) << noData;
    // The comma inside "b, c" must not split the element, and "b, c" must stay ahead of "a".
    QTest::newRow("array") << QVariant(QStringList{QStringLiteral("b, c"), QStringLiteral("a")})
                           << false << noString << qint64(0)
                           << OptionalStrings(
                                  QStringList{QStringLiteral("b, c"), QStringLiteral("a")})
                           << noData;
    QTest::newRow("empty array") << QVariant(QStringList()) << false << noString << qint64(0)
                                 << OptionalStrings(QStringList()) << noData;
    // One element that is not a string makes the whole array read as nothing; the 2 is neither
    // dropped nor turned into text.
    QTest::newRow("array with a number") << QVariant(QVariantList{QStringLiteral("p1"), 2}) << false
                                         << noString << qint64(0) << noStrings << noData;
    // The length is given because the bytes contain a NUL, where a C string would end: 8
    // characters of JSON, then NUL, 0xff and newline make 11.
    const QByteArray bytes("{\"p\":[]}\0\xff\n", 11);
    QTest::newRow("data") << QVariant(bytes) << false << noString << qint64(0) << noStrings
                          << OptionalData(bytes);
    QTest::newRow("empty data") << QVariant(QByteArray()) << false << noString << qint64(0)
                                << noStrings << OptionalData(QByteArray());
}

void tst_Preferences::valuesKeepTheirTypeAcrossARestart()
{
    QFETCH(QVariant, value);
    QFETCH(bool, boolean);
    QFETCH(OptionalString, string);
    QFETCH(qint64, integer);
    QFETCH(OptionalStrings, strings);
    QFETCH(OptionalData, data);
    const Reads expected{boolean, string, integer, strings, data};
    const QString key = QStringLiteral("com.tarnwick.someKey");

    TempPreferences file;
    auto writer = file.open();
    writer->setObject(key, value);
    compareReads(readAll(*writer, key), expected);
    // Stops here if the writer's own reads were wrong, so that the second comparison reports only
    // on what was reloaded.
    if (QTest::currentTestFailed())
        return;
    // Read from the file by a second instance while the first is still alive:
    // the write reached the file at once.
    compareReads(readAll(*file.open(), key), expected);
}

void tst_Preferences::writingNoValueRemovesTheKey()
{
    TempPreferences file;
    const QString key = QStringLiteral("com.tarnwick.gcloudPath");
    auto preferences = file.open();
    preferences->setObject(key, QStringLiteral("/opt/gcloud"));
    preferences->setObject(QStringLiteral("other"), true);
    // Shows the key was in the file, so its absence below is the result of the removal.
    QVERIFY(file.contains(key));

    preferences->setObject(key, std::nullopt);
    QVERIFY(!file.contains(key));
    QVERIFY(file.contains(QStringLiteral("other")));
    compareReads(readAll(*preferences, key), Reads{});
    compareReads(readAll(*file.open(), key), Reads{});
}

// Entries are type-tagged text, such as "integer:" or "array:" before the value. Each row breaks
// that form in one way, and none may be guessed at: untagged "true" is not a boolean.
void tst_Preferences::damagedOrHandEditedValuesReadAsNothing_data()
{
    QTest::addColumn<QVariant>("raw");
    QTest::newRow("untagged text") << QVariant(QStringLiteral("true"));
    QTest::newRow("untagged list") << QVariant(QStringList{"a", "b"});
    QTest::newRow("unknown tag") << QVariant(QStringLiteral("real:1.5"));
    QTest::newRow("integer not a number") << QVariant(QStringLiteral("integer:abc"));
    QTest::newRow("array not JSON") << QVariant(QStringLiteral("array:[\"p1\""));
    // Valid JSON, but an object where a list is needed.
    QTest::newRow("array an object") << QVariant(QStringLiteral("array:{\"p1\":1}"));
    // Qt's default Base64 decoding skips characters outside the alphabet, so a lenient decode
    // would return bytes here instead of nothing.
    QTest::newRow("data not Base64") << QVariant(QStringLiteral("data:#not base64#"));
}

void tst_Preferences::damagedOrHandEditedValuesReadAsNothing()
{
    QFETCH(QVariant, raw);
    TempPreferences file;
    const QString key = QStringLiteral("com.tarnwick.someKey");
    file.writeRaw(key, raw);
    compareReads(readAll(*file.open(), key), Reads{});
}

void tst_Preferences::defaultFileIsUnderTheConfigDirectoryUnlessOverridden()
{
    QTemporaryDir home;
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives a null array for an unset variable, which lets the guard below tell unset from
    // set to empty.
    const QByteArray savedOverride = qgetenv("CORVEL_PREFERENCES_FILE");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // An override inherited from the environment of the test run would otherwise hide the default
    // path.
    qunsetenv("CORVEL_PREFERENCES_FILE");
    // A guard, because a failing QCOMPARE or QVERIFY leaves the function early.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        if (savedOverride.isNull())
            qunsetenv("CORVEL_PREFERENCES_FILE");
        else
            qputenv("CORVEL_PREFERENCES_FILE", savedOverride);
    });

    {
        Preferences preferences;
        QCOMPARE(preferences.fileName(), home.filePath(QStringLiteral("corvel/corvel.conf")));
        // The directory does not exist yet: the first write makes it.
        preferences.setObject(QStringLiteral("com.tarnwick.launchAtLogin"), true);
        QVERIFY(QFileInfo::exists(preferences.fileName()));
    }

    const QString elsewhere = home.filePath(QStringLiteral("elsewhere.conf"));
    qputenv("CORVEL_PREFERENCES_FILE", elsewhere.toLocal8Bit());
    Preferences overridden;
    QCOMPARE(overridden.fileName(), elsewhere);
    // The key was set to true in the default file, so false here shows that the override replaces
    // that file and does not fall back to it.
    QVERIFY(!overridden.boolForKey(QStringLiteral("com.tarnwick.launchAtLogin")));
}

QTEST_GUILESS_MAIN(tst_Preferences)
#include "tst_Preferences.moc"
