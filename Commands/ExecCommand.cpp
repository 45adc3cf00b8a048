/*
 * Checks the request, resolves it to a full set of pins, asks for permission where a rule wants it
 * and then replaces the process with the command. Data runs from the argument list to Pins,
 * through pinned into the command's environment, and from there into C string arrays for execvpe.
 * An environment is loaded as a context three times: stripped, to read the configuration's own
 * values, then as this shell has it and as the command will have it, for the guard to compare.
 * Every refusal has to come before execvpe, because nothing of this program runs after it
 * succeeds.
 */
#include "Commands/ExecCommand.h"

#include "CLI/GCloudConfigReader.h"
#include "Commands/CommandLine.h"
#include "Commands/NameChecks.h"
#include "Commands/ShellContext.h"
#include "Commands/ShellGuard.h"
#include "GCloudStateManager/ContextTemplate.h"
#include "Models/ADCState.h"
#include "Models/AuthContext.h"
#include "Models/GCloudProperty.h"
#include "Models/SourcedValue.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace ExecCommand {

namespace {

const QString commandName = QStringLiteral("corvel exec");
const QString projectVariable = GCloudProperties::environmentVariable(GCloudProperty::project);
const QString accountVariable = GCloudProperties::environmentVariable(GCloudProperty::account);
const QString impersonateVariable =
    GCloudProperties::environmentVariable(GCloudProperty::impersonateServiceAccount);
// pinned keeps this variable equal to the project variable, so gcloud and the client libraries
// work on the same project.
const QString clientLibraryProjectVariable = QStringLiteral("GOOGLE_CLOUD_PROJECT");

QString usage()
{
    return QStringLiteral(
        "Usage: corvel exec CONFIGURATION [OPTIONS] -- COMMAND [ARGUMENT...]\n"
        "\n"
        "Runs COMMAND in the gcloud context of CONFIGURATION, whatever becomes of the\n"
        "active configuration meanwhile: it sets CLOUDSDK_ACTIVE_CONFIG_NAME, and the\n"
        "project, account and impersonated service account (each as given, else the\n"
        "configuration's own) in CLOUDSDK_CORE_PROJECT, CLOUDSDK_CORE_ACCOUNT and\n"
        "CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT, which gcloud reads before its\n"
        "files, and the project in GOOGLE_CLOUD_PROJECT for the client libraries. A\n"
        "value the configuration does not set is unset for COMMAND. COMMAND runs\n"
        "without a shell, its words as given; the exit status is COMMAND's (127 when\n"
        "it cannot be found, 126 when it cannot be run).\n"
        "\n"
        "Every name is checked before anything runs. A context whose rule in\n"
        "Corvel's settings asks first asks here, and is refused where there is no\n"
        "terminal to ask on.\n"
        "\n"
        "What it cannot pin: the application default credentials (ADC) the client\n"
        "libraries sign in with are one file per user, which 'gcloud auth\n"
        "application-default login' rewrites for every process at once. Give COMMAND\n"
        "credentials of its own with GOOGLE_APPLICATION_CREDENTIALS.\n"
        "\n"
        "Options:\n"
        "  --project ID        Use project ID\n"
        "  --account EMAIL     Use account EMAIL (signed in to gcloud)\n"
        "  --impersonate SA    Impersonate service account SA\n"
        "  --yes               Run without asking, even where a rule asks first\n"
        "  --adc               (Refused: says why the ADC cannot be pinned)\n"
        "  -h, --help          Show this help and exit\n");
}

// An argv or envp for execvpe, owning its strings.
class CStrings {
public:
    explicit CStrings(const QStringList &texts)
    {
        for (const QString &text : texts)
            m_storage.push_back(text.toLocal8Bit());
        // The pointers are taken in a second pass, once the storage has all its elements, and each
        // points into the buffer of a stored element. They are valid only as long as this object
        // lives and its strings are left alone.
        for (QByteArray &text : m_storage)
            m_pointers.push_back(text.data());
        // execvpe finds the end of both arrays by a null pointer, so an empty list still yields
        // one element.
        m_pointers.push_back(nullptr);
    }
    char **data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
};

} // namespace

QProcessEnvironment pinned(QProcessEnvironment environment, const Pins &pins)
{
    // An absent value removes the variable instead of leaving it. With project "p" and no account,
    // both project variables become "p", and an account variable inherited from this shell
    // disappears.
    const auto set = [&](const QString &variable, const std::optional<QString> &value) {
        if (value)
            environment.insert(variable, *value);
        else
            environment.remove(variable);
    };
    environment.insert(AuthContext::activeConfigurationVariable, pins.configuration);
    set(projectVariable, pins.project);
    set(clientLibraryProjectVariable, pins.project);
    set(accountVariable, pins.account);
    set(impersonateVariable, pins.impersonate);
    return environment;
}

int run(const QStringList &arguments)
{
    // The command is everything after the first "--", never read as options.
    const qsizetype separator = arguments.indexOf(QStringLiteral("--"));
    // For "dev --project p -- ls -- x" the own words are "dev --project p" and the command is "ls
    // -- x": a later "--" belongs to the command.
    const QStringList own = separator < 0 ? arguments : arguments.mid(0, separator);
    const QStringList command = separator < 0 ? QStringList() : arguments.mid(separator + 1);

    QCommandLineParser parser;
    // Descriptions stay empty since --help prints usage() and not the parser's own help. The value
    // name in third place is what makes an option take a value; yes and adc are plain switches.
    const QCommandLineOption project(QStringLiteral("project"), QString(), QStringLiteral("ID"));
    const QCommandLineOption account(QStringLiteral("account"), QString(), QStringLiteral("EMAIL"));
    const QCommandLineOption impersonate(QStringLiteral("impersonate"), QString(),
                                         QStringLiteral("SA"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption adc(QStringLiteral("adc"));
    if (const auto status = CommandLine::parse(parser, commandName, own,
                                               {project, account, impersonate, yes, adc}, usage()))
        return *status;
    // Comes before the positional checks, so --adc alone gets this explanation and not a complaint
    // about a missing CONFIGURATION.
    if (parser.isSet(adc))
        return CommandLine::failure(
            commandName,
            QStringLiteral("cannot pin the application default credentials: the client "
                           "libraries read one file per user (%1), which 'gcloud auth "
                           "application-default login' rewrites for every process; give the "
                           "command a credentials file of its own in %2")
                .arg(ContextTemplate::oneLine(GCloudConfigReader().adcFileInUse()),
                     ADCState::environmentVariable));
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return CommandLine::usageError(commandName, QStringLiteral("missing CONFIGURATION"));
    if (words.size() > 1)
        return CommandLine::usageError(
            commandName, QStringLiteral("unexpected argument '%1' (the command goes after '--')")
                             .arg(ContextTemplate::oneLine(words[1])));
    // An absent "--" and a "--" with nothing after it end the same way. Past this point command
    // has at least one word, which constFirst and argv[0] below rely on.
    if (separator < 0 || command.isEmpty())
        return CommandLine::usageError(commandName,
                                       QStringLiteral("missing '--' and the command to run"));

    Pins pins{.configuration = words[0]};
    const auto given = [&](const QCommandLineOption &option) {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    // The checks run in a fixed order and stop at the first refusal, so one problem is reported at
    // a time. An option that was not given is skipped here; its value comes from the configuration
    // later.
    std::optional<QString> refusal = NameChecks::configuration(pins.configuration);
    if (!refusal && given(project))
        refusal = NameChecks::project(*given(project), commandName);
    if (!refusal && given(account))
        refusal = NameChecks::account(*given(account));
    if (!refusal && given(impersonate))
        refusal = NameChecks::serviceAccount(*given(impersonate));
    if (refusal)
        return CommandLine::failure(commandName, *refusal);

    // The configuration's own values fill what was not given, so nothing of
    // this shell's choices (nor a later change of the file) reaches the command.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment bare = environment;
    // These variables take precedence over gcloud's files. Left in, they could make the load below
    // return this shell's project or account as if it were the configuration's own.
    for (const QString &variable : {projectVariable, accountVariable, impersonateVariable})
        bare.remove(variable);
    bare.insert(AuthContext::activeConfigurationVariable, pins.configuration);
    const auto configured = ShellContext::load(bare);
    if (!configured)
        return CommandLine::failure(commandName, configured.error());
    // An option wins over the configuration, and a value found in neither stays absent. With
    // --project p and a configuration that holds project q and account a, the pins are p and a,
    // and impersonation is left unset.
    pins.project = given(project) ? given(project) : valueOf(configured->properties.project);
    pins.account = given(account) ? given(account) : valueOf(configured->properties.account);
    pins.impersonate = given(impersonate)
                           ? given(impersonate)
                           : valueOf(configured->properties.impersonateServiceAccount);
    // Built on the full environment and not on the stripped copy, so variables that are not
    // pinned, such as PATH, reach the command as this shell has them.
    const QProcessEnvironment commandEnvironment = pinned(environment, pins);

    // The guard judges the step from the context this shell is in now to the one the command would
    // get, so both are loaded the same way. If both loads fail, the error of the first is the one
    // reported.
    const auto before = ShellContext::load(environment);
    const auto after = ShellContext::load(commandEnvironment);
    if (!before || !after)
        return CommandLine::failure(commandName, before ? after.error() : before.error());
    const ShellGuard guard(ShellGuard::savedRules(), *before, *after);
    // The question shows the command's first word without its arguments, as in "Run ls in dev?".
    const QString question = QStringLiteral("Run %1 in %2?")
                                 .arg(ContextTemplate::oneLine(command.constFirst()),
                                      ContextTemplate::oneLine(pins.configuration));
    // A returned text is the reason for refusing and ends the run with status 1; an empty result
    // lets the command start. --yes is handed to the guard, which decides what it means.
    if (const auto denied = guard.permit(question, ShellGuard::Action::run, parser.isSet(yes)))
        return CommandLine::failure(commandName, *denied);

    // Both arrays own their strings and must stay in scope until execvpe has been called.
    CStrings argv(command);
    CStrings envp(commandEnvironment.toStringList());
    // What was written so far must not be lost with this process's image.
    CommandLine::finishOutput(0);
    ::execvpe(argv.data()[0], argv.data(), envp.data());
    // Reached only when execvpe failed, since on success it does not return. The code is copied at
    // once because composing and printing the message may change errno.
    const int error = errno;
    CommandLine::failure(commandName, QStringLiteral("cannot run '%1': %2")
                                          .arg(ContextTemplate::oneLine(command.constFirst()),
                                               QString::fromLocal8Bit(std::strerror(error))));
    // ENOENT gives 127, which also covers a script whose interpreter does not exist; another
    // error, such as EACCES for a file without execute permission, gives 126.
    return error == ENOENT ? 127 : 126;
}

} // namespace ExecCommand
