#include "Corvel/PopoverCommand.h"
#include "Corvel/StatusCommand.h"
#include "Corvel/TarnwickApp.h"

#include <QTextStream>

namespace {

QString usage()
{
    return QStringLiteral(
        "Usage: corvel [COMMAND] [OPTIONS]\n"
        "\n"
        "Shows and switches the active gcloud context. Without a command it starts the\n"
        "tray application (a second start opens the running one's popup).\n"
        "\n"
        "Commands:\n"
        "  status [--json]   Print the active configuration, project and account, read from\n"
        "                    gcloud's files (gcloud itself is not run)\n"
        "  popover           Show the popup in a window of its own (for development)\n"
        "\n"
        "Options:\n"
        "  -h, --help        Show this help and exit\n"
        "  -v, --version     Show the version and exit\n");
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (arguments.isEmpty())
        return TarnwickApp::run(argc, argv);

    const QString first = arguments.value(0);
    if (first == u"-h" || first == u"--help" || first == u"help") {
        QTextStream(stdout) << usage();
        return 0;
    }
    if (first == u"-v" || first == u"--version") {
        QTextStream(stdout) << "corvel " << CORVEL_VERSION << '\n';
        return 0;
    }
    // Reads a few files and prints: no application object, so it starts fast.
    if (first == u"status")
        return StatusCommand::run(arguments.mid(1));
    if (first == u"popover")
        return PopoverCommand::run(argc, argv, arguments.mid(1));

    QTextStream(stderr) << "corvel: unknown command \"" << first << "\"\n\n" << usage();
    return 2;
}
