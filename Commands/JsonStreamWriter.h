#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

// Writes a JSON document straight into bytes, laid out as
// QJsonDocument::toJson(QJsonDocument::Indented) lays out the same document:
// four spaces a level, `"key": value`, an empty array or object over two
// lines, strings escaped the same way, a newline at the end. It builds no
// document first, so a long list costs its bytes and no more.
//
// The bytes are appended to the array given, which holds the whole document
// once its outermost object or array is closed.
//
// Members are written in the order given. QJsonObject keeps its keys sorted,
// so give them sorted (code-unit order) for the same bytes; a document equal
// to its own round trip through QJsonDocument is laid out right.
class JsonStreamWriter {
public:
    explicit JsonStreamWriter(QByteArray &out);

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The next value is this member's, in the object being written.
    JsonStreamWriter &key(QLatin1StringView name);
    JsonStreamWriter &key(QStringView name);
    JsonStreamWriter &key(const char *name) { return key(QLatin1StringView(name)); }

    void value(QStringView text);
    void value(QLatin1StringView text);
    void value(const QString &text) { value(QStringView(text)); }
    void value(const char *text) { value(QLatin1StringView(text)); }
    void value(const std::optional<QString> &text);
    // Text that is UTF-8 already (and valid), written without a QString; a
    // null view writes null.
    void utf8Value(QByteArrayView text);
    void value(bool flag);
    void value(qint64 number);
    void value(int number) { value(qint64(number)); }
    void null();

private:
    void open(char bracket);
    void close(char bracket);
    // Before any value: the separator and indentation of an array element,
    // nothing after a key.
    void beginValue();
    char *room(qsizetype length);
    void raw(const char *bytes, qsizetype length);
    void raw(char byte);
    void indent(int level);
    void string(QStringView text);
    // A character below U+0020, or a quote or backslash, escaped.
    void escape(char16_t unit);

    QByteArray &m_out;
    // The bytes written; the array may be longer, with room made ahead.
    qsizetype m_used;
    int m_depth = 0;
    // Whether the container being written has an element yet.
    bool m_hasElement = false;
    bool m_afterKey = false;
};
