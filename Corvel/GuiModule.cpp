/*
 * Gives the GUI a C entry point: a first command word of "popup" runs the popup command with the
 * words after it, and anything else, or no words, runs the tray application.
 */
#include "Commands/GuiModule.h"

#include "Corvel/PopupCommand.h"
#include "Corvel/TrayApplication.h"

#include <QStringList>

extern "C" Q_DECL_EXPORT int corvelGuiMain(int argc, char **argv, int commandArgc,
                                           char **commandArgv)
{
    QStringList command;
    for (int i = 0; i < commandArgc; ++i)
        command.append(QString::fromLocal8Bit(commandArgv[i]));
    if (command.value(0) == u"popup")
        return PopupCommand::run(argc, argv, command.mid(1));
    return TrayApplication::run(argc, argv);
}
