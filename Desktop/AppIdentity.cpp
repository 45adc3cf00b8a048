/*
 * Sets the application object's identity, taking desktop file name and icon path from the same
 * desktopId() so the two agree.
 */
#include "Desktop/AppIdentity.h"

#include <QApplication>
#include <QIcon>

namespace AppIdentity {

void apply()
{
    QApplication::setApplicationName(QStringLiteral("Corvel"));
    QApplication::setApplicationVersion(QStringLiteral(CORVEL_VERSION));
    QApplication::setDesktopFileName(desktopId());
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/corvel/icons/hicolor/scalable/apps/%1.svg").arg(desktopId())));
}

} // namespace AppIdentity
