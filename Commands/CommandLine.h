#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// What every command of the command line shares: GNU-style usage errors (one
// line on standard error, exit status 2, never the whole usage), the help
// option, output to the standard streams, and where the running program is.
namespace CommandLine {

// Exit status of a usage error (unknown option, missing or extra argument).
constexpr int usageErrorStatus = 2;

// What every command does first: parses its arguments (without the command's
// own words) with the help option beside `options`, and for --help prints
// `usage`. `name` is how messages name the command: "corvel", "corvel status".
// Returns the exit status when that ends the command (0 after the help, 2
// after a usage error it has printed); nothing when the command goes on.
std::optional<int> parse(QCommandLineParser &parser, const QString &name,
                         const QStringList &arguments, const QList<QCommandLineOption> &options,
                         const QString &usage);

// The usage error for a word past the `allowed` first positional arguments,
// if there is one.
std::optional<int> extraArgument(const QString &name, const QStringList &words, qsizetype allowed);

// "<name>: <problem>; try '<name> --help'" on standard error; returns 2.
int usageError(const QString &name, const QString &problem);

// "<name>: <problem>" on standard error; returns 1.
int failure(const QString &name, const QString &problem);

// Writes UTF-8 text to standard output or standard error; on standard error
// every control character but line breaks and tabs is shown escaped
// (InertText::lines).
void print(const QString &text);
void printBytes(const QByteArray &bytes);
void printError(const QString &text);

// Flushes standard output; when anything written to it was lost (a full disk,
// a closed descriptor) says so in one line and turns a success into status 1.
int finishOutput(int status);

// The running executable's path, from /proc (no application object needed);
// absent where /proc does not tell.
std::optional<QString> runningExecutable();

} // namespace CommandLine
