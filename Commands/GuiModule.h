#pragma once

// The graphical commands live in a module of their own (libcorvel-gui.so) that
// the corvel executable loads only when one of them runs: `corvel status` then
// starts without loading Qt's GUI, D-Bus and network libraries, which would
// cost it most of its run time.
//
// The module's one entry point, for the tray application and `corvel popup`.
// argc and argv are what Qt gets: the program name and Qt's own options. The
// command's words follow apart: none for the tray application, else "popup"
// and its arguments. Returns the process exit code.
extern "C" int corvelGuiMain(int argc, char **argv, int commandArgc, char **commandArgv);

// Its name as the executable resolves it.
#define CORVEL_GUI_ENTRY_POINT "corvelGuiMain"
