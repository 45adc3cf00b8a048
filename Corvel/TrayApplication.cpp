#include "Corvel/TrayApplication.h"

#include "Corvel/AppDelegate.h"
#include "Corvel/SingleInstance.h"
#include "Corvel/Translations.h"
#include "Desktop/AppIdentity.h"
#include "Desktop/PopupAccessibility.h"
#include "Desktop/StatusItem.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void requestQuit(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// Logging out sends SIGTERM: quit as the Quit button does, so the quit
// sequence runs and running gcloud children are ended rather than orphaned.
void quitOnTerminationSignals(QObject *context)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// QApplication aborts without a display; say so plainly instead. A platform
// chosen on the command line ("-platform offscreen") needs none.
bool hasDisplay(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0)
            return true;
    }
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

namespace TrayApplication {

int run(int &argc, char **argv)
{
    if (!hasDisplay(argc, argv)) {
        QTextStream(stderr) << "corvel: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY "
                               "is set); the tray application needs a desktop session\n";
        return 1;
    }

    QApplication app(argc, argv);
    AppIdentity::apply();
    Translations::install(app);
    // The popup and the manager window come and go; the tray item stays.
    QApplication::setQuitOnLastWindowClosed(false);
    PopupAccessibility::install();

    SingleInstance instance;
    switch (instance.start()) {
    case SingleInstance::Role::handedOver:
        return 0;
    case SingleInstance::Role::failed:
        QTextStream(stderr) << "corvel: " << instance.errorString() << '\n';
        return 1;
    case SingleInstance::Role::primary:
        break;
    }

    AppDelegate delegate;
    quitOnTerminationSignals(&delegate);
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate,
                     &AppDelegate::showPopupFromElsewhere);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

} // namespace TrayApplication
