/*
 * Installs up to two translators, one for the program's texts and one for Qt's, both owned by the
 * application object. Either may fail to load without affecting the other; its texts then stay
 * untranslated.
 */
#include "Corvel/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {

QStringList searchPath()
{
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/translations"),
            here + QStringLiteral("/../share/corvel/translations"), QStringLiteral(":/i18n")};
}

void install(QCoreApplication &application)
{
    const QLocale locale;
    auto *own = new QTranslator(&application);
    for (const QString &directory : searchPath()) {
        // The first directory with any match for the locale wins, so a build tree's file hides the
        // built-in copy.
        if (own->load(locale, QStringLiteral("corvel"), QStringLiteral("_"), directory)) {
            QCoreApplication::installTranslator(own);
            break;
        }
    }
    auto *qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
}

} // namespace Translations
