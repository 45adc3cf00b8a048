/*
 * Prints the names that gcloud's files or the saved project list hold, one a line, for the kind
 * the user asks for. run() checks the arguments, then has one of three helpers fill a list of
 * entries or return an error text. A single loop at the end turns entries into output, so the
 * filtering and escaping there apply to whichever list was chosen.
 */
#include "Commands/ListCommand.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/ConfigDirectoryCheck.h"
#include "Commands/SavedProjectList.h"
#include "Models/InertText.h"

namespace ListCommand {

namespace {

const QString commandName = QStringLiteral("corvel list");

QString usage()
{
    return QStringLiteral(
        "Usage: corvel list [--descriptions] configurations|accounts|projects\n"
        "\n"
        "Prints one name a line: the gcloud configurations, the accounts that have\n"
        "signed in to gcloud, or the ids of the projects the tray application fetched\n"
        "last for the account gcloud uses here (it keeps them in\n"
        "$XDG_CACHE_HOME/corvel/projects.json). gcloud is not run.\n"
        "\n"
        "Options:\n"
        "  --descriptions  Follow each name with a tab and a description: \"active\" for\n"
        "                  the active configuration, the name of a project\n"
        "  -h, --help      Show this help and exit\n");
}

// An empty description means there is none, and then no tab is printed either.
struct Entry {
    QString name;
    QString description;
};

std::expected<QList<Entry>, QString> configurations(const GCloudConfigReader &reader)
{
    const auto names = reader.readAllConfigNames();
    if (!names)
        return std::unexpected(names.error().errorDescription());
    // Failing to read the active configuration does not fail the listing: the names are still
    // returned, with none marked active.
    const auto active = reader.readActiveConfigName();
    QList<Entry> entries;
    for (const QString &name : *names)
        entries.append(
            {name, active && name == active->name.value ? QStringLiteral("active") : QString()});
    return entries;
}

std::expected<QList<Entry>, QString> accounts(const GCloudConfigReader &reader)
{
    auto emails = reader.readAuthenticatedAccounts();
    if (!emails)
        return std::unexpected(emails.error().errorDescription());
    // An account the reader reports more than once is offered once.
    emails->removeDuplicates();
    QList<Entry> entries;
    for (const QString &email : *emails)
        entries.append({email, QString()});
    return entries;
}

std::expected<QList<Entry>, QString> projects()
{
    const auto saved = SavedProjectList::forThisTerminal();
    if (!saved)
        return std::unexpected(saved.error());
    QList<Entry> entries;
    for (const Project &project : *saved)
        entries.append({project.id, project.name});
    return entries;
}

} // namespace

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption descriptions(QStringLiteral("descriptions"));
    // A status from parse() ends the command with that exit code; without one, the run goes on.
    if (const auto status =
            CommandLine::parse(parser, commandName, arguments, {descriptions}, usage()))
        return *status;
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return CommandLine::usageError(
            commandName,
            QStringLiteral("missing what to list (configurations, accounts or projects)"));
    // One word is allowed, so `corvel list accounts projects` is refused rather than half obeyed.
    if (const auto status = CommandLine::extraArgument(commandName, words, 1))
        return *status;

    const QString what = words[0];
    std::expected<QList<Entry>, QString> entries;
    // Projects need no reader here, since SavedProjectList makes its own.
    if (what == u"projects") {
        entries = projects();
    } else if (what == u"configurations" || what == u"accounts") {
        const GCloudConfigReader reader;
        // Checked before either list is read, so a problem with the directory is reported as such.
        if (const auto problem = ConfigDirectoryCheck::problem(reader.configDirectory()))
            return CommandLine::failure(commandName, *problem);
        entries = what == u"accounts" ? accounts(reader) : configurations(reader);
    } else {
        return CommandLine::usageError(
            commandName,
            QStringLiteral("cannot list '%1' (configurations, accounts or projects)").arg(what));
    }
    // The error text of whichever helper ran is reported here, before anything is printed.
    if (!entries)
        return CommandLine::failure(commandName, entries.error());

    // Output is gathered first and printed in one call.
    QString text;
    for (const Entry &entry : *entries) {
        // One name a line: a name with a line break in it cannot be offered.
        if (entry.name.contains(u'\n'))
            continue;
        // Shown as `status` shows names: nothing in one can reach the
        // terminal (or a completion menu) as a control sequence.
        text += InertText::oneLine(entry.name);
        // simplified() folds tabs and line breaks into single spaces, so a description cannot add
        // a column or a line: "My\tproject" is shown as "My project".
        if (parser.isSet(descriptions) && !entry.description.isEmpty())
            text += u'\t' + InertText::oneLine(entry.description.simplified());
        text += u'\n';
    }
    CommandLine::print(text);
    return 0;
}

} // namespace ListCommand
