/*
 * Produces a shell script by filling the placeholders of a per-shell template held in the
 * program's resources, and prints it for the shell to evaluate. run checks the arguments, finds
 * the stamp directory and the program's own path, and hands both to script, which quotes them for
 * the shell and adds the variables the prompt depends on. Standard output carries the script or
 * the help, while warnings and errors go to standard error, so they are never evaluated as shell
 * code.
 */
#include "Commands/InitCommand.h"

#include "Commands/CommandLine.h"
#include "Commands/PromptStamp.h"
#include "Commands/StatusPrompt.h"

#include <QFile>

namespace InitCommand {

namespace {

const QString commandName = QStringLiteral("corvel init");
const QStringList shells{QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("fish")};

QString usage()
{
    return QStringLiteral(
        "Usage: corvel init bash|zsh|fish\n"
        "\n"
        "Prints Corvel's integration for the shell, to load from its start-up file:\n"
        "  ~/.bashrc                    eval \"$(corvel init bash)\"\n"
        "  ~/.zshrc                     eval \"$(corvel init zsh)\"\n"
        "  ~/.config/fish/config.fish   corvel init fish | source\n"
        "\n"
        "It keeps $CORVEL_PROMPT, the gcloud context for the prompt, up to date before\n"
        "each prompt. It runs 'corvel status' again only when one of the files that\n"
        "status read has changed, or a CLOUDSDK_* variable has; otherwise the prompt\n"
        "costs no process at all. $CORVEL_PROMPT_FORMAT, when set, is the template\n"
        "(see 'corvel status --help'); the default, \"{rule} {configuration}:{project}\",\n"
        "shows the label of the context rule that applies before the context.\n"
        "Show it in the prompt:\n"
        "  bash   PS1='\\w${CORVEL_PROMPT:+ ($CORVEL_PROMPT)} \\$ '\n"
        "  zsh    setopt prompt_subst; PROMPT='%~${CORVEL_PROMPT:+ ($CORVEL_PROMPT)} %# '\n"
        "  fish   in fish_prompt: printf '%s (%s)> ' (prompt_pwd) \"$CORVEL_PROMPT\"\n"
        "\n"
        "It also makes these commands change this shell alone, by setting the\n"
        "variables gcloud reads (CLOUDSDK_ACTIVE_CONFIG_NAME, CLOUDSDK_CORE_PROJECT,\n"
        "CLOUDSDK_CORE_ACCOUNT, CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT), asking\n"
        "first where a context rule says so, and going back once a rule's time limit\n"
        "has passed:\n"
        "  corvel use NAME             use configuration NAME in this shell\n"
        "  corvel use -                go back to the configuration used before\n"
        "  corvel use --unset          follow the active configuration again\n"
        "  corvel use --global NAME    activate NAME with gcloud, for every shell\n"
        "  corvel project ID|-|--unset|--global ID     likewise for the project\n"
        "  corvel account EMAIL|-|--unset|--global EMAIL   likewise for the account\n"
        "  corvel impersonate SA|-|--unset|--global SA     likewise for impersonation\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help and exit\n");
}

// The path quoted for the shell: inside single quotes nothing is special but
// the quote itself, and in fish the backslash too.
QString quoted(const QString &shell, QString text)
{
    if (shell == u"fish") {
        // Backslashes have to be doubled before the quotes are escaped; the other way round, the
        // backslash added for a quote would be doubled too and the quote would end the string. The
        // text it's becomes 'it\'s'.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'\'', QStringLiteral("\\'"));
        return u'\'' + text + u'\'';
    }
    // A quote cannot be escaped inside single quotes here, so the string is closed, an escaped
    // quote is added and the string is opened again: it's becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}

// The running executable, so the integration calls this very program.
QString programPath()
{
    // Without a known path the bare name is used, which the shell then looks up in its PATH.
    return CommandLine::runningExecutable().value_or(QStringLiteral("corvel"));
}

} // namespace

// Takes the program and the directory unquoted. Absent when the shell is not one of the known ones
// or its template cannot be opened.
std::optional<QString> script(const QString &shell, const QString &program,
                              const QString &stampDirectory)
{
    // Checked before the name becomes part of the resource path, so only the listed names get
    // there.
    if (!shells.contains(shell))
        return std::nullopt;
    QFile file(QStringLiteral(":/corvel/shell/init.") + shell);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("@CORVEL@"), quoted(shell, program));
    text.replace(QStringLiteral("@STAMPS@"), quoted(shell, stampDirectory));
    // The variables the answer depends on, and the template, as one word whose
    // change the shell notices: "=value" in its place for each that is set,
    // even to nothing.
    QStringList variables = StatusPrompt::variables();
    // The template is part of the key, so a changed format is noticed like a changed gcloud
    // variable.
    variables.append(QStringLiteral("CORVEL_PROMPT_FORMAT"));
    if (shell == u"fish") {
        // fish gets the bare names separated by spaces, and its template does the rest; the
        // expansion built below is syntax of bash and zsh.
        text.replace(QStringLiteral("@VARIABLES@"), variables.join(u' '));
    } else {
        QStringList parts;
        for (const QString &name : variables)
            parts.append(QStringLiteral("${%1+=$%1}").arg(name));
        text.replace(QStringLiteral("@KEY@"), parts.join(u'|'));
    }
    return text;
}

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (const auto status = CommandLine::parse(parser, commandName, arguments, {}, usage()))
        return *status;
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return CommandLine::usageError(commandName,
                                       QStringLiteral("missing shell (bash, zsh or fish)"));
    // Exactly one word is left after this, so words[0] below is the shell.
    if (const auto status = CommandLine::extraArgument(commandName, words, 1))
        return *status;
    const auto stamps = PromptStamp::directory();
    // Without a private place for its stamps the prompt still works: it asks
    // `corvel status` at every prompt.
    if (!stamps)
        CommandLine::printError(QStringLiteral("corvel init: no private directory for the "
                                               "prompt's stamps (%1); every prompt will run "
                                               "corvel status\n")
                                    .arg(stamps.error().errorDescription()));
    // The stamp placeholder needs some path even when there is no directory, so a fixed one stands
    // in and the script is still complete.
    const auto text = script(words[0], programPath(),
                             stamps.value_or(QStringLiteral("/nonexistent/corvel-prompt")));
    if (!text)
        return CommandLine::usageError(
            commandName, QStringLiteral("unknown shell '%1' (bash, zsh or fish)").arg(words[0]));
    // Printed only once the whole text is ready, so a failure above leaves the shell nothing to
    // evaluate.
    CommandLine::print(*text);
    return 0;
}

} // namespace InitCommand
