#include "CLI/INIParser.h"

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

// current is the entry of the section that key lines go to; it is created
// lazily so that keys before any header make the section "" appear only then.
void parseLine(QStringView line, QString &section, Section *&current, Sections &result)
{
    // Line breaks are gone already, so this trims horizontal white space only.
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
        return;

    if (line.startsWith(u'[') && line.endsWith(u']')) {
        section = line.sliced(1, line.size() - 2).trimmed().toString();
        current = &result[section]; // a header with no keys still names a section
        return;
    }

    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return;
    const QStringView key = line.first(equals).trimmed();
    if (key.isEmpty())
        return;
    if (!current)
        current = &result[section];
    current->insert(key.toString(), line.sliced(equals + 1).trimmed().toString());
}

} // namespace

Sections parse(const QString &text)
{
    Sections result;
    QString section;
    // Map nodes never move, so the pointer stays valid while sections are added.
    Section *current = nullptr;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isLineBreak(all[i])) {
            parseLine(all.sliced(start, i - start), section, current, result);
            start = i + 1;
        }
    }
    parseLine(all.sliced(start), section, current, result);
    return result;
}

} // namespace INIParser
