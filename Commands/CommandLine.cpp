#include "Commands/CommandLine.h"

#include "Models/InertText.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

// Why the first write to standard output failed: a later flush of what was
// left may fail without saying.
int outputError = 0;

void write(FILE *stream, const QByteArray &bytes)
{
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) < size_t(bytes.size()) &&
        stream == stdout && outputError == 0)
        outputError = errno;
}

// The unknown option as the user spelled it ("-x", "--yaml"), without any
// "=value": the parser only keeps its name.
QString spelledOption(const QString &name, const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QString bare = argument.section(u'=', 0, 0);
        if (bare == u'-' + name || bare == QStringLiteral("--") + name)
            return bare;
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Qt's own message ("Missing value after '--format'.") as the middle of ours.
QString asClause(QString text)
{
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Show this help and exit"));
}

} // namespace

std::optional<int> parse(QCommandLineParser &parser, const QString &name,
                         const QStringList &arguments, const QList<QCommandLineOption> &options,
                         const QString &usage)
{
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    parser.addOptions(options);
    if (parser.parse(QStringList{name} + arguments)) {
        if (!parser.isSet(help))
            return std::nullopt;
        print(usage);
        return 0;
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        return usageError(name, QStringLiteral("unknown option '%1'")
                                    .arg(spelledOption(unknown.constFirst(), arguments)));
    }
    return usageError(name, asClause(parser.errorText()));
}

std::optional<int> extraArgument(const QString &name, const QStringList &words, qsizetype allowed)
{
    if (words.size() <= allowed)
        return std::nullopt;
    return usageError(name, QStringLiteral("unexpected argument '%1'").arg(words[allowed]));
}

int usageError(const QString &name, const QString &problem)
{
    printError(QStringLiteral("%1: %2; try '%1 --help'\n").arg(name, problem));
    return usageErrorStatus;
}

int failure(const QString &name, const QString &problem)
{
    printError(name + QStringLiteral(": ") + problem + u'\n');
    return 1;
}

void print(const QString &text)
{
    write(stdout, text.toUtf8());
}

void printBytes(const QByteArray &bytes)
{
    write(stdout, bytes);
}

void printError(const QString &text)
{
    // Errors name configurations, accounts, projects and files as they were
    // read: whatever they hold reaches the terminal inert.
    write(stderr, InertText::lines(text).toUtf8());
    std::fflush(stderr);
}

int finishOutput(int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = outputError != 0 ? outputError : errno;
    if (flushed && !std::ferror(stdout))
        return status;
    QString message = QStringLiteral("corvel: cannot write the output");
    if (error != 0)
        message += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    printError(message + u'\n');
    return status == 0 ? 1 : status;
}

std::optional<QString> runningExecutable()
{
    const QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace CommandLine
