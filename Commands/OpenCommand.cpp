/*
 * Builds the Cloud Console address for the context gcloud has in this shell, then prints it or
 * hands it to the desktop's handler. The steps run in order, and each failure ends the command
 * before the next step: arguments, configuration directory, active context, address. Only then is
 * the impersonation note written, so it never accompanies an address that could not be built.
 */
#include "Commands/OpenCommand.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "GCloudStateManager/ConsoleLink.h"
#include "GCloudStateManager/ContextLoader.h"

#include <QProcess>
#include <QStandardPaths>

namespace OpenCommand {

namespace {

const QString commandName = QStringLiteral("corvel open");

QString usage()
{
    return QStringLiteral(
        "Usage: corvel open [PATH] [--print]\n"
        "\n"
        "Opens the Cloud Console on the project gcloud uses in this shell, signed in\n"
        "as its account: https://console.cloud.google.com/PATH?project=P&authuser=A.\n"
        "PATH is a console page such as run, iam-admin/iam or logs; without one, the\n"
        "dashboard. The console signs in people: while gcloud impersonates a service\n"
        "account it still opens as the account gcloud is signed in as. The address\n"
        "is opened with the desktop's handler (xdg-open). gcloud is not run.\n"
        "\n"
        "Options:\n"
        "  --print     Print the address instead of opening it\n"
        "  -h, --help  Show this help and exit\n");
}

} // namespace

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption print(QStringLiteral("print"));
    if (const auto status = CommandLine::parse(parser, commandName, arguments, {print}, usage()))
        return *status;
    const QStringList words = parser.positionalArguments();
    if (const auto status = CommandLine::extraArgument(commandName, words, 1))
        return *status;

    const GCloudConfigReader reader;
    if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
        return CommandLine::failure(commandName, *problem);
    const LoadedContext loaded = ContextLoader::loadActive(reader, false);
    if (loaded.error)
        return CommandLine::failure(commandName, loaded.error->errorDescription());
    // Dereferenced only once the error above has been ruled out.
    const AuthContext &context = *loaded.context;
    // Without a PATH word an absent value is passed, which leaves the choice of page to
    // ConsoleLink.
    const auto url = ConsoleLink::forContext(
        context, words.isEmpty() ? std::nullopt : std::optional<QString>(words[0]));
    if (!url)
        return CommandLine::failure(commandName, url.error().errorDescription());

    const std::optional<QString> account = valueOf(context.properties.account);
    const std::optional<QString> impersonated =
        valueOf(context.properties.impersonateServiceAccount);
    // The note goes to standard error, so with --print standard output holds the address alone and
    // can be piped.
    if (account && impersonated)
        CommandLine::printError(
            QStringLiteral("%1: opens as %2 (the console signs in people, not the service "
                           "account %3 gcloud impersonates)\n")
                .arg(commandName, *account, *impersonated));
    // Fully encoded, the address has no spaces or non-ASCII characters, so it stays in one piece
    // when printed or passed on.
    const QString address = url->toString(QUrl::FullyEncoded);
    if (parser.isSet(print)) {
        CommandLine::print(address + u'\n');
        return 0;
    }
    // Looked up first so that a missing handler gets its own message, with the address for the
    // user to open by hand.
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty())
        return CommandLine::failure(
            commandName, QStringLiteral("xdg-open not found: open %1 yourself").arg(address));
    // The address is one argument, never read by a shell.
    if (!QProcess::startDetached(handler, {address}))
        return CommandLine::failure(
            commandName, QStringLiteral("could not start %1 for %2").arg(handler, address));
    // Success means the handler was started. It runs detached, so whether a page opened is not
    // known here.
    return 0;
}

} // namespace OpenCommand
