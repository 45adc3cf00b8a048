// Two g++ 12 miscompilations of coroutines that corrupt memory at run time:
// - an aggregate or lambda temporary built inside a co_await expression is
//   destroyed twice (`co_await run([p] {...})`, `co_await f(Agg{x})`);
// - a co_await inside an if condition resumes into garbage
//   (`if (!co_await f())`).
// This suite walks the sources and fails on every such co_await; name the
// value, or the awaited result, on a statement of its own instead.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every folder that holds C++, as cmake/Layers.txt lists them.
QStringList sourceFolders()
{
    QFile table(QStringLiteral(CORVEL_SOURCE_DIR "/cmake/Layers.txt"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    static const QRegularExpression folder(QStringLiteral("^[A-Za-z]+"));
    QStringList folders;
    for (const QString &line : QString::fromUtf8(table.readAll()).split(u'\n')) {
        const QRegularExpressionMatch match = folder.match(line);
        if (match.hasMatch())
            folders.append(match.captured());
    }
    return folders;
}

} // namespace

class tst_CoroutineMiscompiles : public QObject {
    Q_OBJECT
private slots:
    void noMiscompiledCoAwait();
};

void tst_CoroutineMiscompiles::noMiscompiledCoAwait()
{
    // A lambda introducer followed by its body or parameters, or a braced
    // initialiser right after a name, a template argument list or an opening
    // parenthesis.
    static const QRegularExpression temporary(
        QStringLiteral(R"(\[[^\]]*\]\s*(\(|\{|mutable)|[\w>]\s*\{|\(\s*\{)"));
    static const QRegularExpression ifCondition(QStringLiteral(R"(^\s*(else\s+)?if\s*\()"));
    static const QRegularExpression comment(QStringLiteral(R"(//[^\n]*|/\*(?:[^*]|\*(?!/))*\*/)"));
    QStringList offenders;
    const QStringList folders = sourceFolders();
    QVERIFY2(folders.contains(u"tests"_s), "cmake/Layers.txt lists no folders");
    for (const QString &folder : folders) {
        QDirIterator files(QStringLiteral(CORVEL_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.endsWith(QStringLiteral("tst_CoroutineMiscompiles.cpp")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Comments are blanked out so that prose about co_await is not
            // taken for code (line numbers past a block comment may shift).
            QString text = QString::fromUtf8(file.readAll());
            text.replace(comment, QStringLiteral(" "));
            for (qsizetype at = text.indexOf(u"co_await"); at >= 0;
                 at = text.indexOf(u"co_await", at + 1)) {
                const qsizetype end = text.indexOf(u';', at);
                const QString expression = text.mid(at, end < 0 ? -1 : end - at);
                const qsizetype statementStart =
                    qMax(qMax(text.lastIndexOf(u';', at), text.lastIndexOf(u'{', at)),
                         text.lastIndexOf(u'}', at));
                const bool inCondition =
                    ifCondition.match(text.mid(statementStart + 1, at - statementStart - 1))
                        .hasMatch();
                if (inCondition || temporary.match(expression).hasMatch()) {
                    const qsizetype line = text.left(at).count(u'\n') + 1;
                    offenders.append(QStringLiteral("%1:%2: %3")
                                         .arg(path)
                                         .arg(line)
                                         .arg(expression.simplified().left(100)));
                }
            }
        }
    }
    QVERIFY2(offenders.isEmpty(), qPrintable(QStringLiteral("\n") + offenders.join(u'\n')));
}

QTEST_GUILESS_MAIN(tst_CoroutineMiscompiles)
#include "tst_CoroutineMiscompiles.moc"
