/*
 * Turns a sequence of begin, key, value and end calls into indented JSON at the end of the
 * caller's byte array. Each value passes through beginValue(), which writes the separator and
 * indentation or, right after a key, nothing. Its bytes then go into space that room() hands out.
 * open() and close() maintain the depth and the element flag that beginValue() reads. Until the
 * outermost container closes, the array may be longer than its content, so it is to be read only
 * after that.
 */
#include "Commands/JsonStreamWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes 0 to 15; 11 gives 'b', as letters are lowercase.
char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

} // namespace

JsonStreamWriter::JsonStreamWriter(QByteArray &out) : m_out(out), m_used(out.size()) {}

// Bytes go straight into room made ahead: appending through QByteArray's own
// functions costs more than the bytes do. The array is cut to what was
// written when the document ends.
char *JsonStreamWriter::room(qsizetype length)
{
    // Growth at least doubles the array, so the cost of moving old bytes stays proportional to the
    // output. An empty array asked for 1 byte becomes 4097 long.
    if (m_used + length > m_out.size())
        m_out.resize(std::max(2 * m_out.size(), m_used + length + 4096));
    // Taken after the resize, which may move the buffer. The pointer is good only until the next
    // call to room().
    char *at = m_out.data() + m_used;
    m_used += length;
    return at;
}

void JsonStreamWriter::raw(const char *bytes, qsizetype length)
{
    std::memcpy(room(length), bytes, size_t(length));
}

void JsonStreamWriter::raw(char byte)
{
    *room(1) = byte;
}

void JsonStreamWriter::indent(int level)
{
    std::memset(room(4 * level), ' ', size_t(4 * level));
}

void JsonStreamWriter::beginValue()
{
    // The value belongs on its key's line. Clearing the flag lets the next member get its own
    // separator.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_depth == 0)
        return;
    // The comma is written ahead of a further element, not after each one, so the last has none.
    if (m_hasElement)
        raw(",\n", 2);
    m_hasElement = true;
    indent(m_depth);
}

// The name is copied without escaping, so it must be plain ASCII with no quote, backslash or
// control character. The QStringView overload escapes its name.
JsonStreamWriter &JsonStreamWriter::key(QLatin1StringView name)
{
    beginValue();
    raw('"');
    raw(name.data(), name.size());
    raw("\": ", 3);
    m_afterKey = true;
    return *this;
}

JsonStreamWriter &JsonStreamWriter::key(QStringView name)
{
    beginValue();
    string(name);
    raw(": ", 2);
    m_afterKey = true;
    return *this;
}

void JsonStreamWriter::open(char bracket)
{
    beginValue();
    raw(bracket);
    raw('\n');
    ++m_depth;
    m_hasElement = false;
}

void JsonStreamWriter::close(char bracket)
{
    // open() has already ended the bracket's line, so an empty container needs no second line
    // break.
    if (m_hasElement)
        raw('\n');
    --m_depth;
    indent(m_depth);
    raw(bracket);
    // The container just closed is an element of the one around it.
    m_hasElement = true;
    // Depth 0 means the document is complete, and the room made ahead is cut off.
    if (m_depth == 0) {
        raw('\n');
        m_out.truncate(m_used);
    }
}

void JsonStreamWriter::string(QStringView text)
{
    raw('"');
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        // Runs that need no escape are copied as they are.
        const char16_t *run = at;
        // Only ASCII gets through here, so the copy below can narrow each UTF-16 unit to one byte.
        while (at != end && *at < 0x80 && *at >= 0x20 && *at != u'"' && *at != u'\\')
            ++at;
        if (at != run)
            std::copy(run, at, room(at - run));
        if (at == end)
            break;
        const char16_t unit = *at++;
        if (unit < 0x20 || unit == u'"' || unit == u'\\') {
            escape(unit);
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            // `at` has already moved past the high half, so the pair starts one unit back.
            const QByteArray utf8 = QStringView(at - 1, 2).toUtf8();
            raw(utf8.constData(), utf8.size());
            ++at;
        } else if (QChar::isSurrogate(unit)) {
            // A lone half of a pair has no UTF-8 form: QJsonDocument escapes it.
            char *escaped = room(6);
            escaped[0] = '\\';
            escaped[1] = 'u';
            for (int digit = 0; digit < 4; ++digit)
                escaped[2 + digit] = hexDigit((unit >> (12 - 4 * digit)) & 0xf);
        } else {
            const QByteArray utf8 = QStringView(at - 1, 1).toUtf8();
            raw(utf8.constData(), utf8.size());
        }
    }
    raw('"');
}

void JsonStreamWriter::escape(char16_t unit)
{
    switch (unit) {
    case u'"':
        raw("\\\"", 2);
        return;
    case u'\\':
        raw("\\\\", 2);
        return;
    case u'\b':
        raw("\\b", 2);
        return;
    case u'\f':
        raw("\\f", 2);
        return;
    case u'\n':
        raw("\\n", 2);
        return;
    case u'\r':
        raw("\\r", 2);
        return;
    case u'\t':
        raw("\\t", 2);
        return;
    default:
        break;
    }
    char *escaped = room(6);
    std::memcpy(escaped, "\\u00", 4);
    escaped[4] = hexDigit(unit >> 4);
    escaped[5] = hexDigit(unit & 0xf);
}

void JsonStreamWriter::utf8Value(QByteArrayView text)
{
    // Null and empty differ: an empty view with a non-null pointer is written as "".
    if (!text.data()) {
        null();
        return;
    }
    beginValue();
    raw('"');
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at != end) {
        // Everything but control characters, quotes and backslashes is
        // copied as it is: multi-byte sequences included, as string() writes them.
        const char *run = at;
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // taken for control characters.
        while (at != end && static_cast<unsigned char>(*at) >= 0x20 && *at != '"' && *at != '\\')
            ++at;
        if (at != run)
            raw(run, at - run);
        if (at != end)
            escape(char16_t(static_cast<unsigned char>(*at++)));
    }
    raw('"');
}

void JsonStreamWriter::value(QStringView text)
{
    beginValue();
    string(text);
}

void JsonStreamWriter::value(QLatin1StringView text)
{
    value(QString(text));
}

void JsonStreamWriter::value(const std::optional<QString> &text)
{
    if (text)
        value(*text);
    else
        null();
}

void JsonStreamWriter::value(bool flag)
{
    beginValue();
    if (flag)
        raw("true", 4);
    else
        raw("false", 5);
}

void JsonStreamWriter::value(qint64 number)
{
    beginValue();
    const QByteArray digits = QByteArray::number(number);
    raw(digits.constData(), digits.size());
}

void JsonStreamWriter::null()
{
    beginValue();
    raw("null", 4);
}
