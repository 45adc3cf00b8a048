#include "Commands/SwitchCommand.h"

#include "CLI/GCloudCommand.h"
#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/SavedProjectList.h"
#include "Models/AuthContext.h"
#include "Models/GCloudProperty.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

namespace SwitchCommand {

namespace {

// A name is accepted (nothing), or refused with a one-line reason.
using Check = std::function<std::optional<QString>(const QString &name)>;

struct Switch {
    QString command;     // "use"
    QString placeholder; // "NAME"
    QString noun;        // "configuration"
    QString variable;    // what the shell integration sets
    Check check;
    std::function<GCloudCommand(const QString &)> globalCommand;
};

// At most this many names in a refusal: it stays one readable line.
constexpr qsizetype namesShown = 20;

QString listed(const QStringList &names)
{
    QString text = names.mid(0, namesShown).join(QStringLiteral(", "));
    if (names.size() > namesShown)
        text += QStringLiteral(" and %1 more").arg(names.size() - namesShown);
    return text;
}

std::optional<QString> checkConfiguration(const QString &name)
{
    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return problem;
    const auto names = reader.readAllConfigNames();
    if (!names)
        return names.error().errorDescription();
    if (names->contains(name))
        return std::nullopt;
    return QStringLiteral("no configuration named '%1'; the configurations are: %2")
        .arg(name, listed(*names));
}

std::optional<QString> checkAccount(const QString &name)
{
    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return problem;
    auto accounts = reader.readAuthenticatedAccounts();
    if (!accounts)
        return accounts.error().errorDescription();
    if (accounts->contains(name))
        return std::nullopt;
    if (accounts->isEmpty())
        return QStringLiteral("'%1' has not signed in to gcloud, nor has any account "
                              "(gcloud auth login)")
            .arg(name);
    accounts->removeDuplicates();
    return QStringLiteral("'%1' has not signed in to gcloud; the accounts are: %2")
        .arg(name, listed(*accounts));
}

// Project ids cannot be checked without gcloud: the form is checked, and a
// project missing from the list the tray application saved is pointed out.
std::optional<QString> checkProject(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._:-]*$"));
    if (!form.match(id).hasMatch())
        return QStringLiteral("'%1' is not a project id (letters, digits and hyphens)").arg(id);
    const auto saved = SavedProjectList::forThisTerminal();
    if (saved && !saved->isEmpty() &&
        std::none_of(saved->begin(), saved->end(),
                     [&](const Project &project) { return project.id == id; })) {
        CommandLine::printError(
            QStringLiteral("corvel project: note: '%1' is not among the %2 projects the tray "
                           "application fetched last\n")
                .arg(id)
                .arg(saved->size()));
    }
    return std::nullopt;
}

const Switch useSwitch{
    QStringLiteral("use"),
    QStringLiteral("NAME"),
    QStringLiteral("configuration"),
    AuthContext::activeConfigurationVariable,
    checkConfiguration,
    GCloudCommand::activateConfiguration,
};
const Switch projectSwitch{
    QStringLiteral("project"),
    QStringLiteral("ID"),
    QStringLiteral("project"),
    GCloudProperties::environmentVariable(GCloudProperty::project),
    checkProject,
    GCloudCommand::setProject,
};
const Switch accountSwitch{
    QStringLiteral("account"),
    QStringLiteral("EMAIL"),
    QStringLiteral("account"),
    GCloudProperties::environmentVariable(GCloudProperty::account),
    checkAccount,
    GCloudCommand::setAccount,
};

QString usage(const Switch &s)
{
    return QStringLiteral(
               "Usage: corvel %1 %2\n"
               "       corvel %1 - | --unset\n"
               "       corvel %1 --global %2\n"
               "\n"
               "With the shell integration ('corvel init'), 'corvel %1 %2' makes this shell\n"
               "alone use %3 %2, by setting %4, which gcloud reads\n"
               "before its files; '-' goes back to the %3 used before, and --unset\n"
               "follows gcloud's own setting again. With --global, gcloud makes the change\n"
               "for every shell. %2 is checked first.\n"
               "\n"
               "Options:\n"
               "  --global    Run gcloud to make the change for every shell\n"
               "  --check     Only check %2 (the shell integration runs this before it sets\n"
               "              the variable)\n"
               "  -h, --help  Show this help and exit\n")
        .arg(s.command, s.placeholder, s.noun, s.variable);
}

// gcloud in the terminal's environment, less the variable this change is
// about: the shell integration clears it once gcloud has succeeded.
int runGCloud(const Switch &s, const QString &name)
{
    int argc = 1;
    char program[] = "corvel";
    char *argv[] = {program, nullptr};
    QCoreApplication application(argc, argv);

    const QString commandName = QStringLiteral("corvel ") + s.command;
    const auto gcloud = GCloudPathResolver(std::nullopt).resolve();
    if (!gcloud)
        return CommandLine::failure(commandName, gcloud.error().errorDescription());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(s.variable);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(*gcloud, GCloudCommands::arguments(s.globalCommand(name)));
    if (!process.waitForStarted(-1))
        return CommandLine::failure(commandName, QStringLiteral("cannot run ") + *gcloud + ": " +
                                                     process.errorString());
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return CommandLine::failure(commandName, QStringLiteral("gcloud did not finish"));
    return process.exitCode();
}

int run(const Switch &s, const QStringList &arguments)
{
    const QString commandName = QStringLiteral("corvel ") + s.command;
    QCommandLineParser parser;
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption global(QStringLiteral("global"));
    const QCommandLineOption unset(QStringLiteral("unset"));
    if (const auto status =
            CommandLine::parse(parser, commandName, arguments, {check, global, unset}, usage(s)))
        return *status;
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(check) && parser.isSet(global))
        return CommandLine::usageError(commandName,
                                       QStringLiteral("--check and --global do not go together"));
    if (parser.isSet(unset) || words == QStringList{QStringLiteral("-")}) {
        return CommandLine::failure(
            commandName, QStringLiteral("this shell has no Corvel integration to change; "
                                        "load it with 'corvel init' (see 'corvel init --help')"));
    }
    if (words.isEmpty())
        return CommandLine::usageError(commandName,
                                       QStringLiteral("missing %1").arg(s.placeholder));
    if (const auto status = CommandLine::extraArgument(commandName, words, 1))
        return *status;

    const QString name = words[0];
    if (name.startsWith(u'-'))
        return CommandLine::failure(
            commandName, QStringLiteral("'%1' cannot be a %2: it would be taken for an option")
                             .arg(name, s.noun));
    if (const auto refusal = s.check(name))
        return CommandLine::failure(commandName, *refusal);
    if (parser.isSet(check))
        return 0;
    if (parser.isSet(global))
        return runGCloud(s, name);
    return CommandLine::failure(
        commandName, QStringLiteral("this shell has no Corvel integration to change; load it with "
                                    "'corvel init' (see 'corvel init --help'), or use --global"));
}

} // namespace

int runUse(const QStringList &arguments)
{
    return run(useSwitch, arguments);
}

int runProject(const QStringList &arguments)
{
    return run(projectSwitch, arguments);
}

int runAccount(const QStringList &arguments)
{
    return run(accountSwitch, arguments);
}

} // namespace SwitchCommand
