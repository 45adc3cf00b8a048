// The streaming writer gives, byte for byte, what QJsonDocument gives for the
// same document: layout, key order, escapes.
#include "Commands/JsonStreamWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Writes a value as a caller of the writer would; an object's members in
// QJsonObject's own (sorted) order. With `asUtf8`, texts that have a UTF-8
// form go in as UTF-8.
void write(JsonStreamWriter &json, const QJsonValue &value, bool asUtf8 = false)
{
    // Each container opens, writes its children through this same function and closes again, so
    // begin and end calls stay paired at whatever depth the document nests.
    switch (value.type()) {
    case QJsonValue::Object: {
        json.beginObject();
        // A named const copy: it lives as long as the loop's iterators, and being const its
        // begin() and end() do not detach.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            json.key(QStringView(it.key()));
            write(json, it.value(), asUtf8);
        }
        json.endObject();
        return;
    }
    case QJsonValue::Array:
        json.beginArray();
        for (const QJsonValue &element : value.toArray())
            write(json, element, asUtf8);
        json.endArray();
        return;
    case QJsonValue::String: {
        const QString text = value.toString();
        const QByteArray utf8 = text.toUtf8();
        // The round trip finds texts without a UTF-8 form. A lone surrogate such as 0xd800 comes
        // back as a different text, so it goes in as UTF-16 even when `asUtf8` is set.
        if (asUtf8 && QString::fromUtf8(utf8) == text)
            json.utf8Value(utf8);
        else
            json.value(text);
        return;
    }
    case QJsonValue::Bool:
        json.value(value.toBool());
        return;
    case QJsonValue::Double:
        // toInt() gives 0 for a number with a fraction or beyond int, so the documents below must
        // keep to whole numbers such as 3 and -42.
        json.value(value.toInt());
        return;
    default:
        json.null();
        return;
    }
}

} // namespace

class tst_JsonStreamWriter : public QObject {
    Q_OBJECT
private slots:
    void writesWhatQJsonDocumentWrites_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::newRow("empty object") << QJsonObject{};
        // The object sorts these, so the writer receives account, index, isActive, negative, off,
        // zone.
        QTest::newRow("flat, keys given unsorted") << QJsonObject{{"zone", QJsonValue::Null},
                                                                  {"account", "a@b.c"},
                                                                  {"isActive", true},
                                                                  {"index", 3},
                                                                  {"off", false},
                                                                  {"negative", -42}};
        // Sorted, "after" comes first and the empty "object" last, so empty containers are met
        // both before a comma and before a closing brace.
        QTest::newRow("nested, empty containers") << QJsonObject{
            {"list", QJsonArray{}},
            {"object", QJsonObject{}},
            {"deep",
             QJsonObject{{"inner", QJsonArray{QJsonObject{}, QJsonArray{}, QJsonArray{1, "two"}}}}},
            {"after", "x"}};
        QTest::newRow("escapes") << QJsonObject{
            {"quote", "say \"hi\""},
            {"backslash", "C:\\path\\"},
            {"controls", QString("\b\f\n\r\t") + QChar(0x01) + QChar(0x1f)},
            {"delete", QString(QChar(0x7f))},
            {"slash", "a/b"}};
        // In the UTF-8 pass the first four texts go in as UTF-8; the last three hold unpaired
        // surrogates and still go in as UTF-16.
        QTest::newRow("beyond ASCII")
            << QJsonObject{{"latin", QString::fromUtf8("café")},
                           {"cjk", QString::fromUtf8("配置")},
                           {"emoji", QString::fromUtf8("\xf0\x9f\x9a\x80 launch")},
                           {"separator", QString(QChar(0x2028))},
                           {"lone high", QString(QChar(0xd800)) + "x"},
                           {"lone low at end", "x" + QString(QChar(0xdc00))},
                           {"swapped pair", QString(QChar(0xdc00)) + QChar(0xd800)}};
        QTest::newRow("keys that need escapes")
            << QJsonObject{{"a\"b", 1}, {QString::fromUtf8("ключ"), 2}, {"tab\there", 3}};
    }

    void writesWhatQJsonDocumentWrites()
    {
        QFETCH(QJsonObject, document);
        const QByteArray expected = QJsonDocument(document).toJson(QJsonDocument::Indented);
        // Each pass gets a new buffer and a new writer, so nothing written in the first can hide a
        // difference in the second.
        for (const bool asUtf8 : {false, true}) {
            QByteArray written;
            JsonStreamWriter json(written);
            write(json, document, asUtf8);
            // Compared while the writer still exists: the text must be complete once the outermost
            // object is closed, without a closing call.
            QCOMPARE(written, expected);
        }
    }

    // The fast paths for keys and texts the caller knows are plain ASCII.
    void latinOneKeysAndValues()
    {
        QByteArray written;
        JsonStreamWriter json(written);
        json.beginObject();
        json.key("items").beginArray();
        json.value("gcloud");
        json.value(QLatin1StringView("config"));
        // An optional without a value must become null, while the one holding "x" on the next line
        // becomes an ordinary string.
        json.value(std::optional<QString>());
        json.value(std::optional<QString>("x"));
        // A null view must give null too, not an empty string: it is the fifth element of the
        // expected array.
        json.utf8Value(QByteArrayView());
        json.endArray();
        json.endObject();
        const QJsonObject expected{
            {"items", QJsonArray{"gcloud", "config", QJsonValue::Null, "x", QJsonValue::Null}}};
        QCOMPARE(written, QJsonDocument(expected).toJson(QJsonDocument::Indented));
    }
};

QTEST_MAIN(tst_JsonStreamWriter)
#include "tst_JsonStreamWriter.moc"
