#pragma once

#include <QStringList>

class QCoreApplication;

// The user interface in the user's language: our own texts from corvel_<lang>.qm
// and Qt's own (the standard menus and dialogs) from qtbase_<lang>.qm, where
// there are translations for a language of the locale (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG). Call once, after the application object exists.
namespace Translations {

void install(QCoreApplication &application);

// Where corvel_<lang>.qm is looked for, in this order: beside the executable
// (a build tree), the installation's data directory, the copy built in.
QStringList searchPath();

} // namespace Translations
