#include "CLI/INIParser.h"

#include <QList>

#include <algorithm>

namespace INIParser {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

qsizetype indentation(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return i;
}

class Parser {
public:
    void parseLine(QStringView line);
    Sections finish();

private:
    Sections m_result;
    QString m_section;
    // The entry of the section that key lines go to; created lazily so that
    // keys before any header make the section "" appear only then. Map nodes
    // never move, so the pointers stay valid while entries are added.
    Section *m_current = nullptr;
    // The value that an indented line continues, and how deep its key line was.
    QString *m_value = nullptr;
    qsizetype m_keyIndentation = 0;
    // Values that finish() must still trim or unescape; most need neither.
    QList<QString *> m_unfinished;
};

void Parser::parseLine(QStringView line)
{
    // Line breaks are gone already, so this trims horizontal white space only.
    const QStringView text = line.trimmed();
    // A comment neither ends a value nor adds to it.
    if (text.startsWith(u'#') || text.startsWith(u';'))
        return;
    // A blank line inside a value is part of it; trailing ones are dropped at the end.
    if (text.isEmpty()) {
        if (m_value) {
            m_value->append(u'\n');
            m_unfinished.append(m_value);
        }
        return;
    }
    const qsizetype indent = indentation(line);
    if (m_value && indent > m_keyIndentation) {
        m_value->append(u'\n');
        m_value->append(text);
        m_unfinished.append(m_value);
        return;
    }
    m_keyIndentation = indent;

    if (text.startsWith(u'[') && text.endsWith(u']')) {
        m_section = text.sliced(1, text.size() - 2).trimmed().toString();
        m_current = &m_result[m_section]; // a header with no keys still names a section
        m_value = nullptr;
        return;
    }

    // The first "=" or ":" separates the key; later ones belong to the value.
    const qsizetype equals = text.indexOf(u'=');
    const qsizetype colon = text.first(equals < 0 ? text.size() : equals).indexOf(u':');
    const qsizetype delimiter = colon >= 0 ? colon : equals;
    if (delimiter < 0)
        return;
    const QStringView key = text.first(delimiter).trimmed();
    if (key.isEmpty()) {
        m_value = nullptr;
        return;
    }
    if (!m_current)
        m_current = &m_result[m_section];
    m_value = &(*m_current)[key.toString().toLower()];
    *m_value = text.sliced(delimiter + 1).trimmed().toString();
    if (m_value->contains(u'%'))
        m_unfinished.append(m_value);
}

Sections Parser::finish()
{
    // A value may be listed more than once, and "%%%%" must become "%%", not "%":
    // finish each one once.
    std::sort(m_unfinished.begin(), m_unfinished.end());
    m_unfinished.erase(std::unique(m_unfinished.begin(), m_unfinished.end()), m_unfinished.end());
    for (QString *value : std::as_const(m_unfinished)) {
        qsizetype end = value->size();
        while (end > 0 && value->at(end - 1).isSpace())
            --end;
        value->truncate(end);
        value->replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return std::move(m_result);
}

} // namespace

Sections parse(const QString &text)
{
    Parser parser;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isLineBreak(all[i])) {
            parser.parseLine(all.sliced(start, i - start));
            // CR LF is one line break, so that a value's lines stay together.
            if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    parser.parseLine(all.sliced(start));
    return parser.finish();
}

} // namespace INIParser
