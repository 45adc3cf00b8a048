#include "Corvel/GuiModule.h"
#include "Corvel/StatusCommand.h"

#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

#include <unistd.h>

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
        "  popup             Show the popup in a window of its own (for development)\n"
        "\n"
        "Options:\n"
        "  -h, --help        Show this help and exit\n"
        "  -v, --version     Show the version and exit\n");
}

// The executable's own directory, from /proc (no application object exists yet).
QString executableDirectory()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// Loads the graphical module from beside the executable (the build tree) or
// from the private library directory of an installation, never from a search
// path, and hands it the command line.
int runGuiCommand(int argc, char **argv)
{
    const QString directory = executableDirectory();
    const QStringList candidates{
        directory + QStringLiteral("/libcorvel-gui.so"),
        directory + QStringLiteral("/../" CORVEL_GUI_MODULE_DIR "/libcorvel-gui.so"),
    };
    QString problem = QStringLiteral("not found beside ") + directory;
    for (const QString &candidate : candidates) {
        if (!QFileInfo::exists(candidate))
            continue;
        QLibrary module(QFileInfo(candidate).canonicalFilePath());
        const auto entry =
            reinterpret_cast<decltype(&corvelGuiMain)>(module.resolve(CORVEL_GUI_ENTRY_POINT));
        if (entry)
            return entry(argc, argv);
        problem = module.errorString();
        break;
    }
    QTextStream(stderr) << "corvel: cannot load its graphical part (libcorvel-gui.so): " << problem
                        << '\n';
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (arguments.isEmpty())
        return runGuiCommand(argc, argv);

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
    if (first == u"popup")
        return runGuiCommand(argc, argv);

    QTextStream(stderr) << "corvel: unknown command \"" << first << "\"\n\n" << usage();
    return 2;
}
