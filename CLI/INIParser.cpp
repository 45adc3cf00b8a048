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
    static bool interpolate(QStringView rest, const Section &own, const Section &defaults,
                            int depth, QString &out);

    // Values that finish() must still trim; most need it not.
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

    // configparser's header: "[", at least one character, the line's last
    // "]"; anything after it is dropped ("[core] old" is [core]), and "[]"
    // is no header at all.
    const qsizetype close = text.startsWith(u'[') ? text.lastIndexOf(u']') : -1;
    if (close >= 2) {
        // As written: gcloud takes "[ core ]" for a section named " core ".
        m_section = text.sliced(1, close - 1).toString();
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
    }
    // References are resolved against the raw values: all first, then each.
    const Sections raw = m_result;
    const Section noDefaults;
    const auto defaults = raw.constFind(QStringLiteral("DEFAULT"));
    for (auto section = m_result.begin(); section != m_result.end(); ++section) {
        const Section &own = raw[section.key()];
        const Section &fallback = defaults != raw.cend() ? *defaults : noDefaults;
        for (QString &value : *section) {
            if (!value.contains(u'%'))
                continue;
            QString resolved;
            if (interpolate(value, own, fallback, 1, resolved))
                value = resolved;
            else // gcloud refuses the whole file; the value is shown as written
                value.replace(QStringLiteral("%%"), QStringLiteral("%"));
        }
    }
    return std::move(m_result);
}

// configparser's BasicInterpolation, as gcloud reads its files: "%%" is "%",
// "%(key)s" the value of another key of the section (or of [DEFAULT]), itself
// resolved, at most ten deep. False for anything gcloud fails on.
bool Parser::interpolate(QStringView rest, const Section &own, const Section &defaults, int depth,
                         QString &out)
{
    if (depth > 10)
        return false;
    while (!rest.isEmpty()) {
        const qsizetype percent = rest.indexOf(u'%');
        if (percent < 0) {
            out += rest;
            return true;
        }
        out += rest.first(percent);
        rest = rest.sliced(percent);
        if (rest.startsWith(u"%%")) {
            out += u'%';
            rest = rest.sliced(2);
            continue;
        }
        const qsizetype close = rest.indexOf(u')');
        if (!rest.startsWith(u"%(") || close < 3 || close + 1 >= rest.size() ||
            rest[close + 1] != u's')
            return false;
        const QString key = rest.sliced(2, close - 2).toString().toLower();
        rest = rest.sliced(close + 2);
        const auto found = own.constFind(key);
        const auto fallback = defaults.constFind(key);
        if (found == own.cend() && fallback == defaults.cend())
            return false;
        const QString &referenced = found != own.cend() ? *found : *fallback;
        if (referenced.contains(u'%')) {
            if (!interpolate(referenced, own, defaults, depth + 1, out))
                return false;
        } else {
            out += referenced;
        }
    }
    return true;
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
