/*
 * Runs the popover as a window of its own, without the tray, and can save a picture of it to a
 * file. The arguments are checked first, then the container is started and the popover shown on
 * its state. With --screenshot, the end of a reload or a timeout, whichever comes first, saves the
 * picture and quits; without it the event loop runs until the application ends. The exit code is 2
 * for bad arguments and 1 for a picture that could not be written.
 */
#include "Corvel/PopoverCommand.h"

#include "Corvel/DependencyContainer.h"
#include "Corvel/SecretClipboard.h"
#include "TarnwickUI/PopoverView.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

namespace PopoverCommand {

namespace {

// The popup appears, reloads, and is saved once that reload has finished (or
// after a bound, so a gcloud that hangs cannot keep the command alive).
constexpr int screenshotTimeoutMs = 60000;

} // namespace

// argc is a reference because QApplication keeps one to it, and it must stay valid as long as the
// application object lives.
int run(int &argc, char **argv, const QStringList &arguments)
{
    QString screenshotPath;
    for (int i = 0; i < arguments.size(); ++i) {
        // Without a file name after it, --screenshot fails this test and is reported with the
        // usage text.
        if (arguments.at(i) == u"--screenshot" && i + 1 < arguments.size()) {
            screenshotPath = arguments.at(++i);
        } else {
            QTextStream(stderr) << "corvel popover: unknown option \"" << arguments.at(i) << "\"\n"
                                << "Usage: corvel popover [--screenshot FILE]\n";
            return 2;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvel"));

    // Declared before the popover and so destroyed after it, as the popover is built on the
    // container's state.
    DependencyContainer container;
    AuthStateManager &state = container.stateManager();
    container.start();

    SecretClipboard clipboard;
    PopoverView popover(state, clipboard, [] {
        QTextStream(stdout)
            << "corvel popover: the manager window opens from the tray application\n";
    });
    popover.setWindowTitle(QStringLiteral("Corvel"));
    popover.show();

    int status = 0;
    bool saved = false;
    const auto save = [&] {
        // Both the reload and the timeout can get here; the second call must not save again.
        if (std::exchange(saved, true))
            return;
        if (!popover.grab().save(screenshotPath, "PNG")) {
            QTextStream(stderr) << "corvel popover: could not write " << screenshotPath << '\n';
            status = 1;
        }
        QApplication::quit();
    };
    if (!screenshotPath.isEmpty()) {
        // show() has started a reload; the picture is taken when it ends.
        QObject::connect(&state, &AuthStateManager::isLoadingChanged, &popover, [&] {
            // The signal also fires when loading starts, hence the test. The zero timer puts the
            // grab off until control is back in the event loop, after the signal's other slots
            // have run.
            if (!state.isLoading())
                QTimer::singleShot(0, &popover, save);
        });
        QTimer::singleShot(screenshotTimeoutMs, &popover, save);
    }

    const int exitCode = QApplication::exec();
    container.stop();
    // A failed save comes before the event loop's own code, which is 0 after quit().
    return status != 0 ? status : exitCode;
}

} // namespace PopoverCommand
