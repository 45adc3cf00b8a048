/*
 * Turns the arguments after the program name into Qt strings and runs the popup command for
 * "popup", otherwise the tray application.
 */
#include "Corvel/GuiModule.h"

#include "Corvel/PopupCommand.h"
#include "Corvel/TarnwickApp.h"

#include <QStringList>

extern "C" Q_DECL_EXPORT int corvelGuiMain(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.value(0) == u"popup")
        return PopupCommand::run(argc, argv, arguments.mid(1));
    return TarnwickApp::run(argc, argv);
}
