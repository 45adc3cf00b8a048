/*
 * Runs the four commands that change what gcloud uses, all through the same code: a Switch holds
 * what differs between them, and run, list and change do the rest. run checks the options and the
 * name, then lists the choices or calls change. change resolves the context before and after, lets
 * ShellGuard ask, and only then runs gcloud for --global. A process cannot set its parent shell's
 * variables, so a change to the shell itself is printed as lines that the shell integration
 * carries out.
 */
#include "Commands/SwitchCommand.h"

#include "CLI/GCloudCommand.h"
#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "Commands/CommandLine.h"
#include "Commands/NameChecks.h"
#include "Commands/SavedProjectList.h"
#include "Commands/ShellContext.h"
#include "Commands/ShellGuard.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "Models/AuthContext.h"
#include "Models/GCloudProperty.h"

#include <QCoreApplication>
#include <QProcess>

#include <functional>

namespace SwitchCommand {

namespace {

// A name is accepted (nothing), or refused with a one-line reason.
using Check = std::function<std::optional<QString>(const QString &name)>;

// The names to choose from, and the one this shell uses now.
struct Listing {
    // May lack the name in use; list puts that one in front.
    QStringList names;
    std::optional<QString> inUse;
    // Shown after the name in use: "(this shell)".
    QString remark;
};

// Another command of this kind needs one more constant of this type and a function that passes it
// to run. The texts go into the messages as they are, so noun has to read well after "no" and
// "gcloud's own".
struct Switch {
    QString command;     // "use"
    QString placeholder; // "NAME"
    QString noun;        // "configuration"
    QString variable;    // what the shell integration sets
    // Runs before anything is asked or changed, for --check too.
    Check check;
    // Used for --global only, to build what gcloud is run with.
    std::function<GCloudCommand(const QString &)> globalCommand;
    // Called only when the command is given no name.
    std::function<std::expected<Listing, QString>()> listing;
};

// What this shell's environment resolves to.
std::expected<AuthContext, QString> contextHere()
{
    return ShellContext::load(QProcessEnvironment::systemEnvironment());
}

// A value from gcloud's files, like no value at all, gets no remark, and list then prints nothing
// after the name.
QString remarkFor(const std::optional<SourcedValue> &value)
{
    return value && value->isFromEnvironment() ? QStringLiteral("(this shell)") : QString();
}

std::expected<Listing, QString> listConfigurations()
{
    // The context is loaded first in each of the listings, since without it the name in use cannot
    // be told; its failure ends the listing.
    const auto context = contextHere();
    if (!context)
        return std::unexpected(context.error());
    const auto names = GCloudConfigReader().readAllConfigNames();
    if (!names)
        return std::unexpected(names.error().errorDescription());
    const auto &active = context->activeConfigurationName;
    return Listing{*names, active ? std::optional(active->value) : std::nullopt, remarkFor(active)};
}

std::expected<Listing, QString> listProjects()
{
    const auto context = contextHere();
    if (!context)
        return std::unexpected(context.error());
    // Unlike the other listings, this one survives losing its list: the reason goes to standard
    // error as a note, and the project in use is still shown.
    const auto saved = SavedProjectList::forThisTerminal();
    Listing listing;
    if (saved) {
        for (const Project &project : *saved)
            listing.names.append(project.id);
    } else {
        CommandLine::printError(QStringLiteral("corvel project: note: ") + saved.error() + u'\n');
    }
    const auto &project = context->properties.project;
    if (project) {
        listing.inUse = project->value;
        listing.remark = remarkFor(project);
    }
    return listing;
}

std::expected<Listing, QString> listAccounts()
{
    const auto context = contextHere();
    if (!context)
        return std::unexpected(context.error());
    auto accounts = GCloudConfigReader().readAuthenticatedAccounts();
    if (!accounts)
        return std::unexpected(accounts.error().errorDescription());
    // A repeated account would be printed twice, and with the '*' both times if it is the one in
    // use.
    accounts->removeDuplicates();
    const auto &account = context->properties.account;
    return Listing{*accounts, account ? std::optional(account->value) : std::nullopt,
                   remarkFor(account)};
}

std::expected<Listing, QString> listImpersonation()
{
    const auto context = contextHere();
    if (!context)
        return std::unexpected(context.error());
    // There is no list of service accounts to choose from, so names stays empty and list shows
    // just the one in use, or says there is none.
    const auto &impersonated = context->properties.impersonateServiceAccount;
    if (!impersonated)
        return Listing{};
    return Listing{{}, impersonated->value, remarkFor(impersonated)};
}

const Switch useSwitch{
    QStringLiteral("use"),
    QStringLiteral("NAME"),
    QStringLiteral("configuration"),
    AuthContext::activeConfigurationVariable,
    NameChecks::configuration,
    GCloudCommand::activateConfiguration,
    listConfigurations,
};
// NameChecks::project also takes the name of the command, so it is wrapped to fit Check.
const Switch projectSwitch{
    QStringLiteral("project"),
    QStringLiteral("ID"),
    QStringLiteral("project"),
    GCloudProperties::environmentVariable(GCloudProperty::project),
    [](const QString &id) { return NameChecks::project(id, QStringLiteral("corvel project")); },
    GCloudCommand::setProject,
    listProjects,
};
const Switch accountSwitch{
    QStringLiteral("account"),
    QStringLiteral("EMAIL"),
    QStringLiteral("account"),
    GCloudProperties::environmentVariable(GCloudProperty::account),
    NameChecks::account,
    GCloudCommand::setAccount,
    listAccounts,
};
const Switch impersonateSwitch{
    QStringLiteral("impersonate"),
    QStringLiteral("SA"),
    QStringLiteral("service account"),
    GCloudProperties::environmentVariable(GCloudProperty::impersonateServiceAccount),
    NameChecks::serviceAccount,
    GCloudCommand::setImpersonation,
    listImpersonation,
};

QString usage(const Switch &s)
{
    // One arg call fills in all four texts at once, so a '%' within one of them is not taken for a
    // place to fill. For useSwitch, "%1 %2" becomes "use NAME" and "%3 %2" becomes "configuration
    // NAME".
    return QStringLiteral(
               "Usage: corvel %1 [--yes] %2\n"
               "       corvel %1 [--yes] - | --unset\n"
               "       corvel %1 [--yes] --global %2\n"
               "       corvel %1\n"
               "\n"
               "With the shell integration ('corvel init'), 'corvel %1 %2'\n"
               "makes this shell alone use %3 %2, by setting\n"
               "%4, which gcloud reads\n"
               "before its files. '-' goes back to the one used before, and --unset follows\n"
               "gcloud's own setting again. With --global, gcloud makes the change for every\n"
               "shell, and this shell gives up its own choice and follows gcloud again.\n"
               "%2 is checked first, and each change says in one line what this shell now\n"
               "uses. Without %2 it lists the choices and marks the one in use with '*'.\n"
               "\n"
               "A change into a context whose rule in Corvel's settings asks first asks\n"
               "here, and is refused where there is no terminal to ask on. A rule with a\n"
               "time limit takes the shell back to what it used before once the limit has\n"
               "passed, at the next prompt.\n"
               "\n"
               "Options:\n"
               "  --global    Run gcloud to make the change for every shell\n"
               "  --yes       Switch without asking, even where a rule asks first\n"
               "  --check     Only check %2 (nothing asked, nothing changed)\n"
               "  -h, --help  Show this help and exit\n")
        .arg(s.command, s.placeholder, s.noun, s.variable);
}

// gcloud in the terminal's environment, less the variable this change is
// about: the shell integration clears it once gcloud has succeeded. For the
// integration gcloud's output goes to standard error, which it leaves alone.
int runGCloud(const Switch &s, const QString &name, bool forShell)
{
    // QCoreApplication keeps using argc and argv for as long as it lives, so these are declared
    // before it and go after it. Only one application object may exist at a time: the caller must
    // not have its own.
    int argc = 1;
    char program[] = "corvel";
    char *argv[] = {program, nullptr};
    QCoreApplication application(argc, argv);

    const QString commandName = QStringLiteral("corvel ") + s.command;
    const auto gcloud = GCloudPathResolver(std::nullopt).resolve();
    if (!gcloud)
        return CommandLine::failure(commandName, gcloud.error().errorDescription());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // gcloud reads the variable before its files, so with it in place gcloud would run under this
    // shell's old choice while changing the setting for all.
    environment.remove(s.variable);
    QProcess process;
    process.setProcessEnvironment(environment);
    // For the integration only gcloud's error output passes straight through. Its standard output
    // is held back and written to standard error once gcloud is done, because the integration
    // reads the lines of printForShell on standard output.
    process.setProcessChannelMode(forShell ? QProcess::ForwardedErrorChannel
                                           : QProcess::ForwardedChannels);
    // gcloud may ask something itself, so it gets the terminal's input, and the waits below have
    // no time limit.
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(*gcloud, GCloudCommands::arguments(s.globalCommand(name)));
    if (!process.waitForStarted(-1))
        return CommandLine::failure(commandName, QStringLiteral("cannot run ") + *gcloud + ": " +
                                                     process.errorString());
    process.waitForFinished(-1);
    if (forShell)
        CommandLine::printError(QString::fromLocal8Bit(process.readAllStandardOutput()));
    // The exit code means something only after a normal exit. In that case gcloud's own code is
    // passed on, so a caller sees why it failed.
    if (process.exitStatus() != QProcess::NormalExit)
        return CommandLine::failure(commandName, QStringLiteral("gcloud did not finish"));
    return process.exitCode();
}

int list(const Switch &s)
{
    const auto listing = s.listing();
    if (!listing)
        return CommandLine::failure(QStringLiteral("corvel ") + s.command, listing.error());
    // A copy, since the name in use may have to be put in front.
    QStringList names = listing->names;
    // The one in use comes first when the list does not hold it.
    if (listing->inUse && !names.contains(*listing->inUse))
        names.prepend(*listing->inUse);
    // Having nothing to list is no failure: the note goes to standard error, standard output stays
    // empty and the exit code is 0.
    if (names.isEmpty()) {
        CommandLine::printError(
            QStringLiteral("corvel %1: no %2 to list\n").arg(s.command, s.noun));
        return 0;
    }
    QString text;
    for (const QString &name : names) {
        // Comparing with an empty inUse is false for each name, so nothing is marked then. A name
        // this shell sets itself prints as "* prod-eu  (this shell)", the others as "  default".
        const bool inUse = name == listing->inUse;
        text +=
            (inUse ? QStringLiteral("* ") : QStringLiteral("  ")) + ContextTemplate::oneLine(name);
        if (inUse && !listing->remark.isEmpty())
            text += QStringLiteral("  ") + listing->remark;
        text += u'\n';
    }
    CommandLine::print(text);
    return 0;
}

// For the shell integration: lines of "say=" (the one line to show), "limit="
// (seconds after which the shell goes back; "keep" to keep a limit already
// running, 0 for none) and "label=" (the rule's, for the message then).
void printForShell(const QString &say, const QString &limit, const QString &label)
{
    // The integration reads this by line, so each value has to stay on one: the label is made to
    // here, and callers pass a say already built from such pieces. The single arg call leaves a
    // '%' inside a value alone.
    CommandLine::print(QStringLiteral("say=%1\nlimit=%2\nlabel=%3\n")
                           .arg(say, limit, ContextTemplate::oneLine(label)));
}

// Entering a rule with a limit of 1800 seconds gives "1800". A change within that rule gives
// "keep", so it does not start the time anew. No rule, or one without a limit, gives "0", which
// also ends a limit running from before.
QString limitFor(const ShellGuard &guard)
{
    if (!guard.after() || guard.after()->rule.timeLimitSeconds <= 0)
        return QStringLiteral("0");
    return guard.entersRule() ? QString::number(guard.after()->rule.timeLimitSeconds)
                              : QStringLiteral("keep");
}

// "1 minute", "30 minutes", and seconds below a minute.
QString duration(qint64 seconds)
{
    if (seconds < 60)
        return seconds == 1 ? QStringLiteral("1 second")
                            : QStringLiteral("%1 seconds").arg(seconds);
    // Rounds up to whole minutes, so the time told is not shorter than the real one: 60 gives 119
    // / 60 = 1, 90 gives 149 / 60 = 2 and 1800 gives 1859 / 60 = 30. Longer times stay in minutes,
    // 7200 being "120 minutes".
    const qint64 count = (seconds + 59) / 60;
    return count == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(count);
}

// The change itself, once the name is accepted: the rules are asked, gcloud
// runs for --global, and what the shell now uses is told.
int change(const Switch &s, const std::optional<QString> &name, bool global, bool forShell,
           bool yes)
{
    const QString commandName = QStringLiteral("corvel ") + s.command;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A trial copy: the context after the change is worked out from it before anything has
    // changed, so the rules can be asked while a no still costs nothing.
    QProcessEnvironment afterEnvironment = environment;
    // Activating a configuration or setting a property for every shell ends
    // where the variable would: gcloud resolves both alike.
    if (name)
        afterEnvironment.insert(s.variable, *name);
    else
        afterEnvironment.remove(s.variable);
    // Both contexts have to resolve, or the change is given up with nothing done.
    const auto before = ShellContext::load(environment);
    if (!before)
        return CommandLine::failure(commandName, before.error());
    const auto after = ShellContext::load(afterEnvironment);
    if (!after)
        return CommandLine::failure(commandName, after.error());

    const ShellGuard guard(ShellGuard::savedRules(), *before, *after);
    // For `use` the name stands alone, as in "Switch this shell to prod-eu?". The other commands
    // say what it is, as in "project prod-proj-9", and --unset asks about "gcloud's own project".
    const QString target =
        name ? (s.command == u"use" ? ContextTemplate::oneLine(*name)
                                    : s.noun + u' ' + ContextTemplate::oneLine(*name))
             : QStringLiteral("gcloud's own %1").arg(s.noun);
    const QString question = (global ? QStringLiteral("Switch every shell to %1?")
                                     : QStringLiteral("Switch this shell to %1?"))
                                 .arg(target);
    // Has to stay ahead of runGCloud and printForShell: after either of them a refusal would come
    // too late.
    if (const auto refusal = guard.permit(question, ShellGuard::Action::switchShell, yes))
        return CommandLine::failure(commandName, *refusal);

    // A rule without a label goes by its pattern in the messages.
    const QString label = guard.after()
                              ? (guard.after()->rule.label.isEmpty() ? guard.after()->rule.pattern
                                                                     : guard.after()->rule.label)
                              : QString();
    // run lets a change without --global through only for the integration, so the answer can be in
    // its format without a test of forShell.
    if (!global) {
        QString say =
            QStringLiteral("corvel: this shell now uses ") + ShellContext::described(*after);
        // The way back is told only when a limit starts with this change. For "keep" the limit was
        // announced on entering, and for "0" there is none.
        if (limitFor(guard) != u"0" && limitFor(guard) != u"keep")
            say += QStringLiteral("; back to what it used before in %1 (%2's time limit)")
                       .arg(duration(guard.after()->rule.timeLimitSeconds),
                            ContextTemplate::oneLine(label));
        printForShell(say, limitFor(guard), label);
        return 0;
    }

    // name is set here, since run refuses --unset together with --global. When gcloud fails, its
    // code is returned and nothing is printed for the integration, so the shell keeps its own
    // choice.
    if (const int status = runGCloud(s, *name, forShell); status != 0)
        return status;
    // This shell gives up its own choice and follows gcloud's again; without
    // the integration nothing can unset its variable, which is said.
    QProcessEnvironment nowEnvironment = environment;
    // Starts from the real environment again, not from the trial copy, which has the new name in
    // the variable.
    if (forShell)
        nowEnvironment.remove(s.variable);
    // Loaded after gcloud has run, so the line tells what its files now hold and not what was
    // expected of them.
    const auto now = ShellContext::load(nowEnvironment);
    if (!now)
        return CommandLine::failure(commandName, now.error());
    QString say = QStringLiteral("corvel: gcloud now uses %1 %2")
                      .arg(s.noun, ContextTemplate::oneLine(*name));
    // Read from the environment as it was at the start. Whether the variable is set is asked with
    // contains, as a set but empty one gives the same text as none.
    const QString own = ContextTemplate::oneLine(environment.value(s.variable));
    if (environment.contains(s.variable) && forShell)
        say += QStringLiteral("; this shell gave up its own (%1) and follows it").arg(own);
    else if (environment.contains(s.variable))
        say += QStringLiteral("; this shell still uses %1 from %2").arg(own, s.variable);
    say += QStringLiteral("; this shell now uses ") + ShellContext::described(*now);
    // A change for every shell starts no limit of its own: "keep" leaves one that is running as it
    // is. Without the integration nobody reads the three lines, so the message alone goes to
    // standard error.
    if (forShell)
        printForShell(say, QStringLiteral("keep"), QString());
    else
        CommandLine::printError(say + u'\n');
    return 0;
}

// The tests run from the cheapest to the most telling: options that clash, too many words, a
// missing name, a missing integration, then the name itself. change is reached only when all have
// passed.
int run(const Switch &s, const QStringList &arguments)
{
    const QString commandName = QStringLiteral("corvel ") + s.command;
    QCommandLineParser parser;
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption global(QStringLiteral("global"));
    const QCommandLineOption unset(QStringLiteral("unset"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    // The shell integration's own: the answer as printForShell writes it.
    QCommandLineOption shell(QStringLiteral("shell"));
    shell.setFlags(QCommandLineOption::HiddenFromHelp);
    if (const auto status = CommandLine::parse(parser, commandName, arguments,
                                               {check, global, unset, yes, shell}, usage(s)))
        return *status;
    const QStringList words = parser.positionalArguments();
    if (parser.isSet(check) && parser.isSet(global))
        return CommandLine::usageError(commandName,
                                       QStringLiteral("--check and --global do not go together"));
    if (parser.isSet(unset) && (parser.isSet(global) || parser.isSet(check)))
        return CommandLine::usageError(
            commandName,
            QStringLiteral("--unset and --%1 do not go together")
                .arg(parser.isSet(global) ? QStringLiteral("global") : QStringLiteral("check")));
    // --unset takes no name, the rest at most one.
    if (const auto status =
            CommandLine::extraArgument(commandName, words, parser.isSet(unset) ? 0 : 1))
        return *status;
    const bool forShell = parser.isSet(shell);
    // Listing changes nothing, so it works without the integration; --global and --check make no
    // sense without a name and are refused.
    if (words.isEmpty() && !parser.isSet(unset)) {
        if (parser.isSet(global) || parser.isSet(check))
            return CommandLine::usageError(commandName,
                                           QStringLiteral("missing %1").arg(s.placeholder));
        return list(s);
    }
    const QString noIntegration =
        QStringLiteral("this shell has no Corvel integration to change; load it with "
                       "'corvel init' (see 'corvel init --help')");
    // Both of these need the integration. With --shell a bare "-" gets past this and is refused by
    // the test for a leading '-' below, as nothing here knows the name used before.
    if (!forShell && (parser.isSet(unset) || words == QStringList{QStringLiteral("-")}))
        return CommandLine::failure(commandName, noIntegration);
    if (parser.isSet(unset))
        return change(s, std::nullopt, false, forShell, parser.isSet(yes));

    const QString name = words[0];
    // A name like this can still arrive after "--", which ends the options. It would later stand
    // among gcloud's arguments and be read as an option there.
    if (name.startsWith(u'-'))
        return CommandLine::failure(
            commandName, QStringLiteral("'%1' cannot be a %2: it would be taken for an option")
                             .arg(ContextTemplate::oneLine(name), s.noun));
    if (const auto refusal = s.check(name))
        return CommandLine::failure(commandName, *refusal);
    // Placed before the test for the integration, so a name can be checked from any shell.
    if (parser.isSet(check))
        return 0;
    // Comes after the check of the name, so a bad name is reported as that first.
    if (!forShell && !parser.isSet(global))
        return CommandLine::failure(commandName,
                                    noIntegration + QStringLiteral(", or use --global"));
    return change(s, name, parser.isSet(global), forShell, parser.isSet(yes));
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

int runImpersonate(const QStringList &arguments)
{
    return run(impersonateSwitch, arguments);
}

} // namespace SwitchCommand
