#include "Corvel/PopoverCommand.h"

#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Corvel/AppBrowserAuthHandler.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/FileWatcher.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/PopoverView.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace PopoverCommand {

namespace {

// The popup appears, reloads, and is saved once that reload has finished (or
// after a bound, so a gcloud that hangs cannot keep the command alive).
constexpr int screenshotTimeoutMs = 60000;

} // namespace

int run(int &argc, char **argv, const QStringList &arguments)
{
    QString screenshotPath;
    for (int i = 0; i < arguments.size(); ++i) {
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

    // The same objects, in the same order, as the application builds them.
    Preferences preferences;
    SettingsStore settings(preferences);
    auto resolver = std::make_shared<GCloudPathResolver>(settings.gcloudPathOverride());
    ProcessExecutor executor(resolver, std::make_shared<AppBrowserAuthHandler>());
    GCloudConfigReader reader;
    FileWatcher watcher({reader.configDirectory()}, 0.3);
    FavoritesStore favorites(preferences);
    RecentStore recents(preferences);
    ServiceAccountStore serviceAccounts(preferences);
    AuthStateManager state(executor, reader, &watcher, favorites, recents, serviceAccounts,
                           settings);
    state.startWatching();

    PopoverView popover(state, [] {
        QTextStream(stdout)
            << "corvel popover: the manager window opens from the tray application\n";
    });
    popover.setWindowTitle(QStringLiteral("Corvel"));
    popover.show();

    int status = 0;
    bool saved = false;
    const auto save = [&] {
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
            if (!state.isLoading())
                QTimer::singleShot(0, &popover, save);
        });
        QTimer::singleShot(screenshotTimeoutMs, &popover, save);
    }

    const int exitCode = QApplication::exec();
    state.stopWatching();
    return status != 0 ? status : exitCode;
}

} // namespace PopoverCommand
