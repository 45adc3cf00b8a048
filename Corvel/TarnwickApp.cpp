/*
 * Runs the tray application from display check to event loop. A process that finds another
 * instance running, or cannot settle the question, leaves before an AppDelegate exists. The
 * primary instance wires its signals to the delegate, launches it and stays in exec() until the
 * application quits.
 */
#include "Corvel/TarnwickApp.h"

#include "Corvel/AppDelegate.h"
#include "Corvel/PopupAccessibility.h"
#include "Corvel/SingleInstance.h"
#include "Corvel/StatusItem.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>

namespace {

// QApplication aborts without a display; say so plainly instead.
bool hasDisplay()
{
    // The platform variable counts even when set to nothing, while the two display variables must
    // hold text: DISPLAY="" is no display.
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace

namespace TarnwickApp {

int run(int &argc, char **argv)
{
    if (!hasDisplay()) {
        QTextStream(stderr) << "corvel: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY "
                               "is set); the tray application needs a desktop session\n";
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvel"));
    QApplication::setApplicationVersion(QStringLiteral(CORVEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("corvel"));
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/corvel/icons/hicolor/scalable/apps/com.tarnwick.Corvel.svg")));
    // The popup and the manager window come and go; the tray item stays.
    QApplication::setQuitOnLastWindowClosed(false);
    PopupAccessibility::install();

    // Declared after app and before delegate, so destruction runs delegate, instance, app.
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
    // With delegate as context the connection ends when it is destroyed, so the captured reference
    // is not used afterwards.
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate,
                     [&delegate] { delegate.showPopover(delegate.statusItem()->lastAnchor()); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     &AppDelegate::applicationWillTerminate);
    // Comes after both connections, so a quit once the loop runs reaches applicationWillTerminate.
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}

} // namespace TarnwickApp
