#include "Models/InertText.h"

#include <algorithm>

namespace InertText {

namespace {

bool isBidiControl(char16_t u)
{
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069);
}

bool expandsInPrompt(QChar c)
{
    return c == u'$' || c == u'`' || c == u'\\' || c == u'%' || c == u'!';
}

QString hex(char16_t u, int width)
{
    return QString::number(u, 16).rightJustified(width, u'0');
}

QString escaped(const QString &text, bool keepLineBreaks)
{
    // Most text holds nothing to escape: no copy then.
    if (std::none_of(text.begin(), text.end(), [&](QChar c) {
            return isControl(c) && !(keepLineBreaks && (c == u'\n' || c == u'\t'));
        }))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(c) || (keepLineBreaks && (u == u'\n' || u == u'\t')))
            shown += c;
        else if (u == u'\n')
            shown += QStringLiteral("\\n");
        else if (u == u'\t')
            shown += QStringLiteral("\\t");
        else if (u == u'\r')
            shown += QStringLiteral("\\r");
        else if (u < 0x100)
            shown += QStringLiteral("\\x") + hex(u, 2);
        else
            shown += QStringLiteral("\\u") + hex(u, 4);
    }
    return shown;
}

} // namespace

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || isBidiControl(u);
}

QString oneLine(const QString &text)
{
    return escaped(text, false);
}

QString lines(const QString &text)
{
    return escaped(text, true);
}

QString forPrompt(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        if (isControl(c) || expandsInPrompt(c))
            shown += QStringLiteral("<U+") + hex(c.unicode(), 4).toUpper() + u'>';
        else
            shown += c;
    }
    return shown;
}

QByteArray json(const QByteArray &document)
{
    // Every control below U+0020 inside a string is escaped by the writer
    // already; outside one there are only the line breaks of its layout.
    const auto left = [](QChar c) { return c.unicode() >= 0x20 && isControl(c); };
    // Those are all U+007F or above: a document of bytes below 0x7F has
    // none, and is given back without decoding (a long one is mostly that).
    if (std::all_of(document.cbegin(), document.cend(),
                    [](char byte) { return uchar(byte) < 0x7F; }))
        return document;
    const QString text = QString::fromUtf8(document);
    if (std::none_of(text.begin(), text.end(), left))
        return document;
    QString shown;
    shown.reserve(text.size() + 16);
    for (QChar c : text) {
        if (left(c))
            shown += QStringLiteral("\\u") + hex(c.unicode(), 4);
        else
            shown += c;
    }
    return shown.toUtf8();
}

} // namespace InertText
