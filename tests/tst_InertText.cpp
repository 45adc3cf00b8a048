/*
 * Checks what three text conversions and a JSON conversion make of terminal sequences,
 * bidirectional controls and prompt syntax. A table gives an input per row with the results
 * expected from oneLine, lines and forPrompt, so their differences can be read across the row. The
 * other tests send a long run of characters through forPrompt and check that json keeps a
 * document's meaning while escaping its text.
 */
#include "Models/InertText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Hostile text through each of the shapes it is shown in: nothing left that
// a terminal obeys or a prompt expands, and ordinary names untouched.
class tst_InertText : public QObject {
    Q_OBJECT
private slots:
    void eachShape_data();
    void eachShape();
    void promptTextHoldsNothingAPromptExpands();
    void jsonStaysTheSameDocument();
};

void tst_InertText::eachShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("oneLine");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("prompt");
    const auto row = [](const char *name, const QString &text, const char *oneLine,
                        const char *lines, const char *prompt) {
        QTest::newRow(name) << text << QString::fromUtf8(oneLine) << QString::fromUtf8(lines)
                            << QString::fromUtf8(prompt);
    };
    row("ordinary names stay", "my-project-123 me@example.com caf\u00e9",
        "my-project-123 me@example.com caf\u00e9", "my-project-123 me@example.com caf\u00e9",
        "my-project-123 me@example.com caf\u00e9");
    row("window title (OSC 0)", "a\x1b]0;x\x07", "a\\x1b]0;x\\x07", "a\\x1b]0;x\\x07",
        "a<U+001B>]0;x<U+0007>");
    row("clipboard write (OSC 52)", "\x1b]52;c;SGk=\x1b\\", "\\x1b]52;c;SGk=\\x1b\\",
        "\\x1b]52;c;SGk=\\x1b\\", "<U+001B>]52;c;SGk=<U+001B><U+005C>");
    // The byte 0x9b alone is not valid UTF-8, so the character is made from its code. Keeping 2J
    // in a second literal also stops a hex escape from taking the 2 as a digit.
    row("8-bit CSI (C1) and DEL", QString(QChar(0x9b)) + "2J\x7f", "\\x9b2J\\x7f", "\\x9b2J\\x7f",
        "<U+009B>2J<U+007F>");
    // Here the three forms part: lines keeps newline and tab but escapes the carriage return,
    // which could move the cursor back over text already shown.
    row("line breaks", "a\nb\tc\rd", "a\\nb\\tc\\rd", "a\nb\tc\\rd",
        "a<U+000A>b<U+0009>c<U+000D>d");
    row("right-to-left override", "test\u202edorp", "test\\u202edorp", "test\\u202edorp",
        "test<U+202E>dorp");
    row("every other bidi control and the separators",
        QString::fromUtf16(u"\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069"
                           u"\u2028\u2029"),
        "\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069\\u2028"
        "\\u2029",
        "\\u061c\\u200e\\u200f\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069\\u2028"
        "\\u2029",
        "<U+061C><U+200E><U+200F><U+202A><U+202B><U+202C><U+202D><U+2066><U+2067><U+2068>"
        "<U+2069><U+2028><U+2029>");
    // A shell expands these only when it evaluates the text, so the two display forms leave them
    // alone and forPrompt encodes them.
    row("shell and prompt expansions", "$(id)`id`%n\\[\\e[31m\\]!!", "$(id)`id`%n\\[\\e[31m\\]!!",
        "$(id)`id`%n\\[\\e[31m\\]!!",
        "<U+0024>(id)<U+0060>id<U+0060><U+0025>n<U+005C>[<U+005C>e[31m<U+005C>]<U+0021><U+0021>");
}

void tst_InertText::eachShape()
{
    QFETCH(QString, text);
    QFETCH(QString, oneLine);
    QFETCH(QString, lines);
    QFETCH(QString, prompt);
    QCOMPARE(InertText::oneLine(text), oneLine);
    QCOMPARE(InertText::lines(text), lines);
    QCOMPARE(InertText::forPrompt(text), prompt);
}

void tst_InertText::promptTextHoldsNothingAPromptExpands()
{
    // Every character of the Basic Multilingual Plane, in one text.
    QString all;
    // The run is U+0001 to U+D7FF and ends before the surrogates, which are not characters by
    // themselves.
    for (char16_t u = 1; u < 0xD800; ++u)
        all += QChar(u);
    for (QChar c : InertText::forPrompt(all)) {
        QVERIFY2(!InertText::isControl(c), qPrintable(QString::number(c.unicode(), 16)));
        QVERIFY2(!QStringLiteral("$`\\%!").contains(c), qPrintable(QString(c)));
    }
}

void tst_InertText::jsonStaysTheSameDocument()
{
    const QJsonDocument document(
        QJsonObject{{"name", QString::fromUtf16(u"p\u009b2J\u202e\u2028\x7f\x1b\u00e9")}});
    const QByteArray written = document.toJson();
    const QByteArray inert = InertText::json(written);
    // Comparing parsed documents allows a character to be written as an escape, but not to be lost
    // or changed.
    QCOMPARE(QJsonDocument::fromJson(inert), document);
    const QString text = QString::fromUtf8(inert);
    // Newlines are exempt because toJson indents its output by default.
    QVERIFY(std::none_of(text.begin(), text.end(),
                         [](QChar c) { return InertText::isControl(c) && c != u'\n'; }));
    // A document with nothing to escape is left as it is.
    const QByteArray plain = QJsonDocument(QJsonObject{{"name", "p-1"}}).toJson();
    QCOMPARE(InertText::json(plain), plain);
}

QTEST_GUILESS_MAIN(tst_InertText)
#include "tst_InertText.moc"
