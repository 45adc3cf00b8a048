#include "Commands/JsonStreamWriter.h"

#include <algorithm>
#include <cstring>

namespace {

char hexDigit(uint value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

void appendEscape(QByteArray &out, char16_t unit)
{
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hexDigit((unit >> shift) & 0xf);
}

} // namespace

// Appending through QByteArray's own insert costs more than the bytes do.
void JsonStreamWriter::raw(const char *bytes, qsizetype length)
{
    const qsizetype at = m_out.size();
    m_out.resize(at + length);
    std::memcpy(m_out.data() + at, bytes, size_t(length));
}

void JsonStreamWriter::indent(int level)
{
    static constexpr char spaces[] = "                                                ";
    for (qsizetype left = 4 * level; left > 0;) {
        const qsizetype chunk = std::min<qsizetype>(left, sizeof spaces - 1);
        raw(spaces, chunk);
        left -= chunk;
    }
}

void JsonStreamWriter::beginValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_depth == 0)
        return;
    if (m_hasElement)
        raw(",\n", 2);
    m_hasElement = true;
    indent(m_depth);
}

JsonStreamWriter &JsonStreamWriter::key(QLatin1StringView name)
{
    beginValue();
    raw("\"", 1);
    raw(name.data(), name.size());
    raw("\": ", 3);
    m_afterKey = true;
    return *this;
}

JsonStreamWriter &JsonStreamWriter::key(QStringView name)
{
    beginValue();
    string(name);
    m_out += ": ";
    m_afterKey = true;
    return *this;
}

void JsonStreamWriter::open(char bracket)
{
    beginValue();
    m_out += bracket;
    m_out += '\n';
    ++m_depth;
    m_hasElement = false;
}

void JsonStreamWriter::close(char bracket)
{
    if (m_hasElement)
        m_out += '\n';
    --m_depth;
    indent(m_depth);
    m_out += bracket;
    // The container just closed is an element of the one around it.
    m_hasElement = true;
    if (m_depth == 0)
        m_out += '\n';
}

void JsonStreamWriter::string(QStringView text)
{
    raw("\"", 1);
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        // Runs that need no escape are copied as they are.
        const char16_t *run = at;
        while (at != end && *at < 0x80 && *at >= 0x20 && *at != u'"' && *at != u'\\')
            ++at;
        if (at != run) {
            const qsizetype length = at - run;
            const qsizetype size = m_out.size();
            m_out.resize(size + length);
            char *to = m_out.data() + size;
            for (qsizetype i = 0; i < length; ++i)
                to[i] = char(run[i]);
        }
        if (at == end)
            break;
        const char16_t unit = *at++;
        if (unit < 0x80) {
            switch (unit) {
            case u'"':
                m_out += "\\\"";
                break;
            case u'\\':
                m_out += "\\\\";
                break;
            case u'\b':
                m_out += "\\b";
                break;
            case u'\f':
                m_out += "\\f";
                break;
            case u'\n':
                m_out += "\\n";
                break;
            case u'\r':
                m_out += "\\r";
                break;
            case u'\t':
                m_out += "\\t";
                break;
            default:
                m_out += "\\u00";
                m_out += hexDigit(unit >> 4);
                m_out += hexDigit(unit & 0xf);
            }
        } else if (QChar::isHighSurrogate(unit) && at != end && QChar::isLowSurrogate(*at)) {
            m_out += QStringView(at - 1, 2).toUtf8();
            ++at;
        } else if (QChar::isSurrogate(unit)) {
            // A lone half of a pair has no UTF-8 form: QJsonDocument escapes it.
            appendEscape(m_out, unit);
        } else {
            m_out += QStringView(at - 1, 1).toUtf8();
        }
    }
    raw("\"", 1);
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
    m_out += QByteArray::number(number);
}

void JsonStreamWriter::null()
{
    beginValue();
    raw("null", 4);
}
