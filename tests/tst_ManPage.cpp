/*
 * Checks that the manual page names whatever the program's own help names. For each row the built
 * program is run with its help arguments, the options and commands are picked out of what it
 * prints, and each must stand in bold in the scdoc source of the page. The check goes one way: a
 * name that only the manual has is not reported.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString helpOf(const QStringList &arguments)
{
    QProcess corvel;
    corvel.start(QStringLiteral(CORVEL_BINARY), arguments);
    // A failed start, a timeout and an error exit all give an empty text, which the test reports
    // as no help printed.
    if (!corvel.waitForFinished(10000) || corvel.exitCode() != 0)
        return {};
    return QString::fromUtf8(corvel.readAllStandardOutput());
}

// Every option the text names ("-h", "--json"), and the commands listed under
// a "Commands:" heading.
QStringList namesIn(const QString &help)
{
    QSet<QString> names;
    // The lookbehind keeps hyphens inside words out: "dry-run" does not yield "-run", while
    // "--json" is taken whole.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    for (auto match = option.globalMatch(help); match.hasNext();)
        names.insert(match.next().captured(1));
    bool inCommands = false;
    for (const QString &line : help.split(u'\n')) {
        // Any line without indent, an empty one included, decides anew whether a command list
        // follows. Within one, exactly two spaces mark a command: "  init  Create" yields "init",
        // while deeper lines are taken as continued descriptions.
        if (!line.startsWith(u' '))
            inCommands = line.trimmed() == u"Commands:";
        else if (inCommands && line.startsWith(QStringLiteral("  ")) && line.at(2) != u' ')
            names.insert(line.trimmed().section(u' ', 0, 0));
    }
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    return sorted;
}

} // namespace

// The manual page is written apart from the help texts: everything the help
// names must be described there too.
class tst_ManPage : public QObject {
    Q_OBJECT
private slots:
    void describesEverythingTheHelpNames_data();
    void describesEverythingTheHelpNames();
};

void tst_ManPage::describesEverythingTheHelpNames_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("corvel --help") << QStringList{"--help"};
    QTest::newRow("corvel status --help") << QStringList{"status", "--help"};
    // These names are written out by hand, so the help of a new command is checked only once it is
    // added here.
    for (const char *command :
         {"init", "use", "project", "account", "impersonate", "exec", "list", "help"})
        QTest::addRow("corvel %s --help", command) << QStringList{command, "--help"};
}

void tst_ManPage::describesEverythingTheHelpNames()
{
    QFETCH(QStringList, arguments);
    QFile source(QStringLiteral(CORVEL_SOURCE_DIR "/doc/corvel.1.scd"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(source.readAll());

    const QString help = helpOf(arguments);
    QVERIFY2(!help.isEmpty(), "corvel printed no help");
    const QStringList names = namesIn(help);
    // Guards the parser: had it found no names, nothing could be missing and the test would pass
    // without checking.
    QVERIFY2(names.contains(QStringLiteral("--help")), qPrintable(help));
    QStringList missing;
    for (const QString &name : names) {
        // Written in bold, as scdoc marks options and commands.
        if (!manual.contains(u'*' + name + u'*'))
            missing.append(name);
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable("doc/corvel.1.scd does not describe " + missing.join(", ")));
}

QTEST_GUILESS_MAIN(tst_ManPage)
#include "tst_ManPage.moc"
