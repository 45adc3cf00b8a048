#include "Corvel/PopupCommand.h"

#include "Corvel/AppIdentity.h"
#include "Corvel/DependencyContainer.h"
#include "Corvel/DesktopColorScheme.h"
#include "Corvel/SecretClipboard.h"
#include "Corvel/Translations.h"
#include "TarnwickUI/PopupView.h"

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
    QString screenshotPath;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--screenshot" && i + 1 < arguments.size()) {
            screenshotPath = arguments.at(++i);
        } else {
            QTextStream(stderr) << "corvel popup: unknown option \"" << arguments.at(i) << "\"\n"
                                << "Usage: corvel popup [--screenshot FILE]\n";
            return 2;
        }
    }

    QApplication app(argc, argv);
    AppIdentity::apply();
    Translations::install(app);
    // The scheme of the platform palette: the portal's answer would come
    // after the popup is built.
    Theme::setScheme(DesktopColorScheme::fromPalette(QGuiApplication::palette()));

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
            if (!state.isLoading())
                QTimer::singleShot(0, &popup, save);
        });
        QTimer::singleShot(screenshotTimeout, &popup, save);
    }

    const int exitCode = QApplication::exec();
    container.stop();
    return status != 0 ? status : exitCode;
}

} // namespace PopupCommand
