/*
 * Runs the popup as a program of its own: the arguments are checked first, then the application,
 * the container and the popup are built on the stack, and the event loop runs until something ends
 * it. With a screenshot path, the end of a reload or a timeout leads to one save, which quits the
 * loop. The container is started before the popup is built and stopped once the loop has returned.
 */
#include "Corvel/PopupCommand.h"

#include "Commands/CommandLine.h"
#include "Corvel/DependencyContainer.h"
#include "Corvel/ThemeScheme.h"
#include "Corvel/Translations.h"
#include "Desktop/AppIdentity.h"
#include "Desktop/DesktopColorScheme.h"
#include "Desktop/SecretClipboard.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/Theme.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <chrono>

namespace PopupCommand {

namespace {

// The popup appears, reloads, and is saved once that reload has finished (or
// after a bound, so a gcloud that hangs cannot keep the command alive).
constexpr std::chrono::milliseconds screenshotTimeout = std::chrono::minutes(1);

} // namespace

int run(int &argc, char **argv, const QStringList &arguments)
{
    const QString commandName = QStringLiteral("corvel popup");
    QCommandLineParser parser;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save the popup as a PNG and exit"),
                                        QStringLiteral("FILE"));
    // A status here ends the command before QApplication exists, so help and argument errors need
    // no display.
    if (const auto status = CommandLine::parse(
            parser, commandName, arguments, {screenshot},
            QStringLiteral(
                "Usage: corvel popup [--screenshot FILE]\n"
                "\n"
                "Shows the popup in a window of its own, on the real gcloud directory, gcloud\n"
                "and preferences (for development).\n"
                "\n"
                "  --screenshot FILE  Save the popup as a PNG once it has loaded, and exit\n"
                "  -h, --help         Show this help and exit\n")))
        return *status;
    if (const auto status =
            CommandLine::extraArgument(commandName, parser.positionalArguments(), 0))
        return *status;
    const QString screenshotPath = parser.value(screenshot);

    QApplication app(argc, argv);
    AppIdentity::apply();
    Translations::install(app);
    // The scheme of the platform palette: the portal's answer would come
    // after the popup is built.
    Theme::setScheme(
        ThemeScheme::forPreference(DesktopColorScheme::fromPalette(QGuiApplication::palette())));

    // Declared before the popup, which is handed its state manager, and so destroyed after it.
    DependencyContainer container;
    AuthStateManager &state = container.stateManager();
    container.start();

    SecretClipboard clipboard;
    PopupView popup(state, clipboard, [] {
        QTextStream(stdout) << "corvel popup: the manager window opens from the tray application\n";
    });
    popup.setWindowTitle(QObject::tr("Corvel"));
    popup.show();

    int status = 0;
    bool saved = false;
    const auto save = [&] {
        // Both the end of a reload and the timeout can get here; the flag lets only the first
        // write the file and quit.
        if (std::exchange(saved, true))
            return;
        if (!popup.grab().save(screenshotPath, "PNG")) {
            QTextStream(stderr) << "corvel popup: could not write " << screenshotPath << '\n';
            status = 1;
        }
        QApplication::quit();
    };
    if (!screenshotPath.isEmpty()) {
        // show() has started a reload; the picture is taken when it ends.
        QObject::connect(&state, &AuthStateManager::isLoadingChanged, &popup, [&] {
            // The zero timer runs the save from the event loop, after the slots connected directly
            // to this signal, so the picture shows what they changed.
            if (!state.isLoading())
                QTimer::singleShot(0, &popup, save);
        });
        QTimer::singleShot(screenshotTimeout, &popup, save);
    }

    const int exitCode = QApplication::exec();
    container.stop();
    // A failed save gives 1, even though quit() makes the loop return 0.
    return status != 0 ? status : exitCode;
}

} // namespace PopupCommand
