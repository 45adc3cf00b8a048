#include "GCloudStateManager/MenubarDisplayFormat.h"

#include <QCoreApplication>

QString MenubarDisplayFormats::rawValue(MenubarDisplayFormat format)
{
    switch (format) {
    case MenubarDisplayFormat::iconOnly:
        return QStringLiteral("icon_only");
    case MenubarDisplayFormat::iconAndProject:
        return QStringLiteral("icon_and_project");
    case MenubarDisplayFormat::iconAndProjectAndAccount:
        return QStringLiteral("icon_and_project_and_account");
    }
    Q_UNREACHABLE();
}

QString MenubarDisplayFormats::label(MenubarDisplayFormat format)
{
    switch (format) {
    case MenubarDisplayFormat::iconOnly:
        return QCoreApplication::translate("MenubarDisplayFormat", "Icon only");
    case MenubarDisplayFormat::iconAndProject:
        return QCoreApplication::translate("MenubarDisplayFormat", "Icon + Project");
    case MenubarDisplayFormat::iconAndProjectAndAccount:
        return QCoreApplication::translate("MenubarDisplayFormat", "Icon + Project + Account");
    }
    Q_UNREACHABLE();
}

std::optional<MenubarDisplayFormat> MenubarDisplayFormats::fromRawValue(const QString &text)
{
    for (const MenubarDisplayFormat format : allCases()) {
        if (rawValue(format) == text)
            return format;
    }
    return std::nullopt;
}

QList<MenubarDisplayFormat> MenubarDisplayFormats::allCases()
{
    return {MenubarDisplayFormat::iconOnly, MenubarDisplayFormat::iconAndProject,
            MenubarDisplayFormat::iconAndProjectAndAccount};
}
