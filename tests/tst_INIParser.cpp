/*
 * Checks INIParser::parse() with a table of texts, each next to the complete map of sections it
 * must give. parse_data() fills the table and parse() compares the whole result, so a stray
 * section or key fails a row just as a missing one does. The rows go from single lines and
 * headers, through line separators and blanks, to values that span lines and references between
 * keys.
 */
#include "CLI/INIParser.h"

#include <QTest>

using Sections = INIParser::Sections;
// Lets a Sections value travel as a test column, which addColumn() and QFETCH handle through Qt's
// meta-type system.
Q_DECLARE_METATYPE(INIParser::Sections)

class tst_INIParser : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs these two slots by name: the one ending in _data runs first, then parse() runs
    // once per row. Renaming one alone breaks the pair.
    void parse_data();
    void parse();
};

void tst_INIParser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Sections>("expected");

    QTest::newRow("blanks around =, empty value present")
        << "[core]\nproject = my-proj \nregion=\n"
        << Sections{{"core", {{"project", "my-proj"}, {"region", ""}}}};
    QTest::newRow("value keeps later =") << "[s]\na=b=c\n" << Sections{{"s", {{"a", "b=c"}}}};
    // Both lines are dropped, yet the section stays in the result with no keys.
    QTest::newRow("blank key, no =, skipped") << "[s]\n  = x\nnoequals\n" << Sections{{"s", {}}};
    // A # or ; starts a comment at the head of a line, after blanks too, but not in the middle of
    // a value.
    QTest::newRow("comments and blank lines")
        << "# top\n[s]\n  ; semi\n\n\t\nk = v # not a comment\n"
        << Sections{{"s", {{"k", "v # not a comment"}}}};
    QTest::newRow("unclosed header is not a header") << "[core]\n[broken\nproject = p\n"
                                                     << Sections{{"core", {{"project", "p"}}}};
    QTest::newRow("unclosed header with = is a key line") << "[core]\n[x = y\n"
                                                          << Sections{{"core", {{"[x", "y"}}}};
    QTest::newRow("key before any header, then a section")
        << "k = v\n[core]\np = 1\n"
        << Sections{{"", {{"k", "v"}}}, {"core", {{"p", "1"}}}};
    // The second [core] adds to the first: project becomes b, while account = x survives.
    QTest::newRow("repeated header merges, last value wins")
        << "[core]\nproject = a\naccount = x\n[auth]\n[core]\nproject = b\n"
        << Sections{{"core", {{"project", "b"}, {"account", "x"}}}, {"auth", {}}};
    // gcloud's configparser keeps the blanks inside the brackets.
    QTest::newRow("header names as written and case-sensitive")
        << "[ core ]\np = 1\n[Core]\np = 2\n"
        << Sections{{" core ", {{"p", "1"}}}, {"Core", {{"p", "2"}}}};
    // Its header is "[", at least one character, then the last "]" of the
    // line; what follows that is dropped. Each checked against gcloud 528's
    // `gcloud config list`, which refuses a file holding "[]".
    QTest::newRow("[] names no section, and is skipped")
        << "[core]\np = 1\n[]\nq = 2\n"
        << Sections{{"core", {{"p", "1"}, {"q", "2"}}}};
    QTest::newRow("[] before any header") << "[]\nq = 2\n" << Sections{{"", {{"q", "2"}}}};
    // "[compute] = x" holds a = and is still a header, as its brackets close around a name.
    QTest::newRow("text after the header's last ] is dropped")
        << "[core] old\np = 1\n[compute] = x\nzone = z\n[a]b]\nk = v\n"
        << Sections{{"core", {{"p", "1"}}}, {"compute", {{"zone", "z"}}}, {"a]b", {{"k", "v"}}}};
    QTest::newRow("[] = x is a key line") << "[s]\n[] = x\n" << Sections{{"s", {{"[]", "x"}}}};
    QTest::newRow("CR LF like LF") << "[core]\r\nproject = p\r\n"
                                   << Sections{{"core", {{"project", "p"}}}};
    // Five separators besides LF end a line here. The \x escapes stop at the k, which is no hex
    // digit; a key starting with a to f would be swallowed by the escape.
    QTest::newRow("unicode line and paragraph separators")
        << QString("[a]\u2028k = 1\u2029[b]\x0bk = 2\x0ck2 = 3\u0085k3 = 4")
        << Sections{{"a", {{"k", "1"}}}, {"b", {{"k", "2"}, {"k2", "3"}, {"k3", "4"}}}};
    QTest::newRow("unicode spaces trimmed")
        << QString("[s]\n\u00a0k\u2003=\u3000v\u00a0") << Sections{{"s", {{"k", "v"}}}};
    QTest::newRow("no trailing newline") << "[s]\nk=v" << Sections{{"s", {{"k", "v"}}}};
    QTest::newRow("empty text") << "" << Sections{};

    // As gcloud reads its files (Python's configparser).
    QTest::newRow("indented lines continue a value, as gcloud writes a newline")
        << "[auth]\nsa = a@x\n\t[core]\n\tproject = injected\n[core]\np = 1\n"
        << Sections{{"auth", {{"sa", "a@x\n[core]\nproject = injected"}}}, {"core", {{"p", "1"}}}};
    // A blank line's fate depends on what follows it: the one before the indented b belongs to the
    // value, those at the end do not.
    QTest::newRow("blank lines inside a value stay, trailing ones go")
        << "[s]\nk = a\n\n  b\n\t\n\n"
        << Sections{{"s", {{"k", "a\n\nb"}}}};
    // The comment leaves no empty line behind, so the value is "a\nb" and not "a\n\nb".
    QTest::newRow("a comment inside a value is skipped") << "[s]\nk = a\n  # c\n  b\n"
                                                         << Sections{{"s", {{"k", "a\nb"}}}};
    // The key line has two blanks: "more" with three continues it, while j with two starts a new
    // key.
    QTest::newRow("continuing takes more indentation than the key line")
        << "[s]\n  k = a\n   more\n  j = b\n"
        << Sections{{"s", {{"k", "a\nmore"}, {"j", "b"}}}};
    QTest::newRow("an indented key after a header is a key") << "[s]\n    k = v\n"
                                                             << Sections{{"s", {{"k", "v"}}}};
    // The empty first line counts as part of the value, hence the leading newline.
    QTest::newRow("a value may start on the next line") << "[s]\nk =\n  v\n"
                                                        << Sections{{"s", {{"k", "\nv"}}}};
    QTest::newRow("CR LF continuation") << "[s]\r\nk = a\r\n  b\r\n"
                                        << Sections{{"s", {{"k", "a\nb"}}}};
    // In "a: b = c" the colon comes first, in the url line the =, so the later separator stays in
    // the value.
    QTest::newRow("the first = or : separates")
        << "[s]\na: b = c\nurl = http://x\n"
        << Sections{{"s", {{"a", "b = c"}, {"url", "http://x"}}}};
    QTest::newRow("keys in lower case, sections as written")
        << "[Core]\nProject = p\n"
        << Sections{{"Core", {{"project", "p"}}}};
    // Halved in a single pass: %%%% gives %%, not %.
    QTest::newRow("%% reads as %") << "[s]\nk = 100%%\nk2 = a\n  %%%%\n\n"
                                   << Sections{{"s", {{"k", "100%"}, {"k2", "a\n%%"}}}};
    // Each checked against gcloud 528's `gcloud config list`.
    QTest::newRow("%(key)s is the key's value, resolved in turn")
        << "[core]\naccount = me\nproject = %(account)s-p\nzone = %(PROJECT)s-%%-z\n"
        << Sections{{"core", {{"account", "me"}, {"project", "me-p"}, {"zone", "me-p-%-z"}}}};
    // base is found in [DEFAULT] alone and gives d; name is in both, and [core]'s n wins. The
    // [DEFAULT] keys are not copied into [core].
    QTest::newRow("%(key)s from [DEFAULT], the section's own first")
        << "[DEFAULT]\nbase = d\nname = dn\n[core]\nname = n\nproject = %(base)s-%(name)s\n"
        << Sections{{"DEFAULT", {{"base", "d"}, {"name", "dn"}}},
                    {"core", {{"name", "n"}, {"project", "d-n"}}}};
    // In turn: a lone %, an unknown key, a key naming itself and an unclosed reference. None of
    // them stops e from being read, where %% still becomes %.
    QTest::newRow("what gcloud fails on is left as written")
        << "[core]\na = 5%x\nb = %(nosuch)s\nc = %(c)s\nd = %(\ne = 1%%\n"
        << Sections{
               {"core",
                {{"a", "5%x"}, {"b", "%(nosuch)s"}, {"c", "%(c)s"}, {"d", "%("}, {"e", "1%"}}}};
}

void tst_INIParser::parse()
{
    // The names given to QFETCH must match the column names in parse_data().
    QFETCH(QString, text);
    QFETCH(Sections, expected);
    QCOMPARE(INIParser::parse(text), expected);
}

QTEST_GUILESS_MAIN(tst_INIParser)
#include "tst_INIParser.moc"
