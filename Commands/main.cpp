/*
 * Turns the command line into an exit status: the options before the first plain word are the
 * program's or Qt's, and that word picks what runs. Text commands are handlers in one map, called
 * directly with the words after their name. The tray application and the popup sit in a library
 * that is loaded only when one of them, or the popup's help, is wanted. The same map feeds
 * dispatch, 'help COMMAND' and the suggestion for a mistyped name, so an entry added there reaches
 * all three.
 */
#include "Commands/CommandLine.h"
#include "Commands/ExecCommand.h"
#include "Commands/GuiModule.h"
#include "Commands/InitCommand.h"
#include "Commands/ListCommand.h"
#include "Commands/OpenCommand.h"
#include "Commands/StatusCommand.h"
#include "Commands/SwitchCommand.h"
#include "Models/Logging.h"

#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

const QString programName = QStringLiteral("corvel");

// Written by hand, not built from the command map or the parser, so a new command or option has to
// be added here too.
QString usage()
{
    return QStringLiteral(
        "Usage: corvel [OPTIONS] [COMMAND [ARGUMENTS]]\n"
        "\n"
        "Shows and switches the active gcloud context. Without a command it starts the\n"
        "tray application (a second start opens the running one's popup).\n"
        "\n"
        "Commands:\n"
        "  status [--json | --format TEMPLATE]\n"
        "                    Print the active configuration, project and account, read\n"
        "                    from gcloud's files and environment (gcloud is not run)\n"
        "  init bash|zsh|fish\n"
        "                    Print the shell integration to load from the shell's\n"
        "                    start-up file: a prompt segment and the commands below\n"
        "  use [NAME]        Use configuration NAME in this shell only; 'use -' goes\n"
        "                    back, 'use --global NAME' activates it for every shell;\n"
        "                    without NAME, list the configurations, marking the one\n"
        "                    in use\n"
        "  project [ID]      Likewise for the project\n"
        "  account [EMAIL]   Likewise for the account\n"
        "  impersonate [SA]  Likewise for the impersonated service account\n"
        "  exec CONFIGURATION [--project ID] [--account EMAIL] [--impersonate SA]\n"
        "       -- COMMAND...\n"
        "                    Run COMMAND in that context, whatever becomes of the\n"
        "                    active one meanwhile\n"
        "  list configurations|accounts|projects\n"
        "                    Print the configuration names, the signed-in accounts or the\n"
        "                    projects the tray application last fetched, one a line\n"
        "  open [PATH] [--print]\n"
        "                    Open the Cloud Console on this shell's project as its\n"
        "                    account, or print the address\n"
        "  help [COMMAND]    Show this help, or a command's\n"
        "  popup             Show the popup in a window of its own (for development)\n"
        "\n"
        "Options:\n"
        "  -h, --help        Show this help and exit\n"
        "  -V, --version     Show the version and exit\n"
        "      --verbose     Log what Corvel does on standard error\n"
        "\n"
        "Qt's own options (-platform NAME, -style NAME, -reverse, ...) go before the\n"
        "command and are passed to Qt for the tray application and the popup.\n"
        "\n"
        "Shell integration: add one line to the shell's start-up file, then show\n"
        "$CORVEL_PROMPT in the prompt ('corvel init --help' has examples):\n"
        "  ~/.bashrc                    eval \"$(corvel init bash)\"\n"
        "  ~/.zshrc                     eval \"$(corvel init zsh)\"\n"
        "  ~/.config/fish/config.fish   corvel init fish | source\n"
        "'corvel use', 'project', 'account' and 'impersonate' without --global need\n"
        "it. Completion for bash needs the bash-completion package, for zsh compinit.\n"
        "\n"
        "gcloud's files are read from $CLOUDSDK_CONFIG, else ~/.config/gcloud, and\n"
        "never written: every change is made by running gcloud.\n"
        "\n"
        "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n");
}

// The options Qt's graphical part reads from the command line, with whether
// each takes a value. They are accepted with one dash or two, as Qt does.
struct QtOption {
    // Without dashes: run() registers it with the parser like this and puts one dash before it
    // when passing it on to Qt.
    const char *name;
    bool takesValue;
};
// run() builds its parser options in this order and later pairs the two lists by index, so neither
// may be filtered or sorted alone.
constexpr QtOption qtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true},    {"session", true},
    {"display", true},         {"geometry", true},
    {"style", true},           {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},
    {"nograb", false},         {"dograb", false},
    {"sync", false},
};

// The executable's own directory, from /proc (no application object exists).
QString executableDirectory()
{
    return QFileInfo(CommandLine::runningExecutable().value_or(QString())).absolutePath();
}

// An argv for C code, owning its strings.
class ArgumentVector {
public:
    // Takes the pointers in a second pass, once the storage has its final size and no string will
    // be added or moved any more.
    explicit ArgumentVector(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            m_storage.push_back(argument.toLocal8Bit());
        // The non-const data() yields a writable buffer that belongs to the stored string, as a
        // char * argv requires.
        for (QByteArray &argument : m_storage)
            m_pointers.push_back(argument.data());
        // An argv ends with a null pointer, which the count leaves out because it is taken from
        // the strings.
        m_pointers.push_back(nullptr);
        m_count = int(m_storage.size());
    }
    // By reference because Qt's application constructors take argc that way; it and the pointers
    // must stay valid for as long as such an application exists.
    int &count() { return m_count; }
    char **data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
    int m_count = 0;
};

// Loads the graphical module from beside the executable (the build tree) or
// from the private library directory of an installation, never from a search
// path. Qt gets the program name and its own options; the command its words.
int runGuiCommand(const QStringList &qtArguments, const QStringList &command)
{
    const QString directory = executableDirectory();
    // Tried in order, so a module beside the executable wins over an installed one.
    const QStringList candidates{
        directory + QStringLiteral("/libcorvel-gui.so"),
        directory + QStringLiteral("/../" CORVEL_GUI_MODULE_DIR "/libcorvel-gui.so"),
    };
    QString problem = QStringLiteral("not found beside ") + directory;
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        // The canonical path is absolute, with the '..' and symbolic links resolved, which gives
        // the loader an exact file instead of a name to search for.
        QLibrary module(QFileInfo(candidate).canonicalFilePath());
        // resolve() loads the library first and returns null if either the loading or the symbol
        // lookup fails. The cast takes its type from the declared function, so the module has to
        // be built with the same signature.
        const auto entry =
            reinterpret_cast<decltype(&corvelGuiMain)>(module.resolve(CORVEL_GUI_ENTRY_POINT));
        if (entry) {
            // Both vectors live until the entry point returns, which covers the module's whole
            // run.
            ArgumentVector qt(qtArguments);
            ArgumentVector words(command);
            return entry(qt.count(), qt.data(), words.count(), words.data());
        }
        // A module that exists but cannot be used ends the search, so its own error is reported
        // and not hidden by trying the next candidate.
        problem = module.errorString();
        break;
    }
    return CommandLine::failure(
        programName,
        QStringLiteral("cannot load its graphical part (libcorvel-gui.so): ") + problem);
}

using Command = std::function<int(const QStringList &arguments)>;

// Built on the first call and returned by reference, so iterators from separate calls belong to
// the same map and can be compared.
const std::map<QString, Command> &textCommands()
{
    static const std::map<QString, Command> commands{
        // Reads a few files and prints: Qt Core alone, no application object.
        {QStringLiteral("status"), StatusCommand::run},
        {QStringLiteral("init"), InitCommand::run},
        {QStringLiteral("use"), SwitchCommand::runUse},
        {QStringLiteral("project"), SwitchCommand::runProject},
        {QStringLiteral("account"), SwitchCommand::runAccount},
        {QStringLiteral("impersonate"), SwitchCommand::runImpersonate},
        {QStringLiteral("exec"), ExecCommand::run},
        {QStringLiteral("list"), ListCommand::run},
        {QStringLiteral("open"), OpenCommand::run},
    };
    return commands;
}

// An empty command is what run() gets when no word follows the options: the tray application.
bool isGuiCommand(const QString &command)
{
    return command.isEmpty() || command == u"popup";
}

// The commands a near miss is compared with.
QStringList commandNames()
{
    // These two are handled outside the map, so they are added by hand.
    QStringList names{QStringLiteral("help"), QStringLiteral("popup")};
    for (const auto &[name, command] : textCommands())
        names.append(name);
    return names;
}

// Edits (insertions, deletions, substitutions, swaps of two neighbours)
// between two words: "stauts" is one from "status".
qsizetype editDistance(const QString &a, const QString &b)
{
    // d[i][j] is the distance between the first i characters of a and the first j of b; the first
    // row and column are pure insertions and deletions.
    std::vector<std::vector<qsizetype>> d(a.size() + 1, std::vector<qsizetype>(b.size() + 1));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two crossed neighbours cost one edit on top of the prefixes before them. For
            // "stauts" and "status", d[5][5] becomes d[3][3] + 1 = 1 instead of 2, and the final
            // 's' adds nothing. The bounds keep the indexes from going below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

int unknownCommand(const QString &typed)
{
    QString problem = QStringLiteral("unknown command '%1'").arg(typed);
    // The closest command within two edits (one for short words), or the one
    // the word begins.
    std::optional<QString> closest;
    // Holds the limit at first, then the distance of the best match found.
    qsizetype best = typed.size() <= 3 ? 1 : 2;
    for (const QString &name : commandNames()) {
        // A beginning counts as distance 0, so "acc" finds "account" although it is four edits
        // away. One letter is too little: "i" begins both "impersonate" and "init".
        const qsizetype distance = typed.size() >= 2 && name.startsWith(typed.toLower())
                                       ? 0
                                       : editDistance(typed.toLower(), name);
        // The first match may equal the limit; a later one must be strictly closer, so on a tie
        // the earlier name stays.
        if (distance <= best && (!closest || distance < best)) {
            closest = name;
            best = distance;
        }
    }
    if (closest)
        problem += QStringLiteral(" (did you mean '%1'?)").arg(*closest);
    return CommandLine::usageError(programName, problem);
}

QString helpUsage()
{
    return QStringLiteral("Usage: corvel help [COMMAND]\n"
                          "\n"
                          "Shows corvel's help, or COMMAND's (as 'corvel COMMAND --help' does).\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help  Show this help and exit\n");
}

int helpFor(const QStringList &arguments)
{
    // Comes before the check for extra words, so 'corvel help --help' shows this command's own
    // help whatever follows.
    if (!arguments.isEmpty() &&
        (arguments[0] == u"--help" || arguments[0] == u"-h" || arguments[0] == u"help")) {
        CommandLine::print(helpUsage());
        return 0;
    }
    if (const auto status = CommandLine::extraArgument(QStringLiteral("corvel help"), arguments, 1))
        return *status;
    if (arguments.isEmpty()) {
        CommandLine::print(usage());
        return 0;
    }
    // The popup has no entry in the map; its help comes from the graphical module, which gets no
    // Qt options here.
    if (arguments[0] == u"popup")
        return runGuiCommand({programName}, {arguments[0], QStringLiteral("--help")});
    const auto found = textCommands().find(arguments[0]);
    if (found == textCommands().end())
        return unknownCommand(arguments[0]);
    // The handler receives the same list as for 'corvel COMMAND --help', so each help text has one
    // source.
    return found->second({QStringLiteral("--help")});
}

// The program argument is the name as it was called; it becomes the first word of Qt's argv, while
// messages use the fixed name.
int run(const QString &program, const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's options are words after one dash ("-platform"), so here one dash
    // starts a long option too; the one-letter "-V" and "-h" work either way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Everything after the command is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit"));
    // Older scripts call "corvel -v".
    QCommandLineOption oldVersion(QStringLiteral("v"));
    oldVersion.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    // Kept in step with qtOptions, so that index i means the same option in both.
    std::vector<QCommandLineOption> qt;
    for (const QtOption &option : qtOptions) {
        qt.emplace_back(QString::fromLatin1(option.name), QString(),
                        option.takesValue ? QStringLiteral("value") : QString());
        parser.addOption(qt.back());
    }
    if (const auto status = CommandLine::parse(parser, programName, arguments,
                                               {version, oldVersion, verbose}, usage()))
        return *status;

    // Set before anything is dispatched, so that the command's own work is logged too.
    if (parser.isSet(verbose))
        Logging::setVerbose();
    if (parser.isSet(version) || parser.isSet(oldVersion)) {
        CommandLine::print(QStringLiteral("corvel " CORVEL_VERSION "\n"));
        return 0;
    }

    // For 'corvel --platform=offscreen popup' this ends as the program name, "-platform" and
    // "offscreen", whichever spelling was typed. The options come out in table order.
    QStringList qtArguments{program};
    for (std::size_t i = 0; i < qt.size(); ++i) {
        if (!parser.isSet(qt[i]))
            continue;
        qtArguments.append(u'-' + qt[i].names().constFirst());
        if (qtOptions[i].takesValue)
            qtArguments.append(parser.value(qt[i]));
    }
    const QStringList words = parser.positionalArguments();
    // value(0) gives an empty string when there are no words, where an index would be out of
    // range.
    const QString command = words.value(0);
    if (isGuiCommand(command))
        return runGuiCommand(qtArguments, words);
    // More than the program name means that a Qt option was given. Only the graphical commands
    // take those, so 'corvel -style fusion status' is a usage error naming '-style'.
    if (qtArguments.size() > 1) {
        return CommandLine::usageError(
            programName, QStringLiteral("'%1' is an option of the tray application, not of "
                                        "'corvel %2'")
                             .arg(qtArguments[1], command));
    }
    if (command == u"help")
        return helpFor(words.mid(1));
    const auto found = textCommands().find(command);
    if (found == textCommands().end())
        return unknownCommand(command);
    // The handler sees only what follows its name: 'corvel use --global dev' passes "--global" and
    // "dev".
    return found->second(words.mid(1));
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 because the parser expects only the words after the program name, which goes to
    // run() separately.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return CommandLine::finishOutput(run(QString::fromLocal8Bit(argv[0]), arguments));
}
