/*
 * Gives each display format two texts: a fixed identifier and a translated name for people. Both
 * come from a switch over the enum. Reading an identifier back has no table of its own: it walks
 * the list of formats and compares the identifiers that the first switch gives, so one spelling
 * serves both directions. A new format therefore needs a case in both switches and a place in the
 * list.
 */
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
    case MenubarDisplayFormat::iconAndConfiguration:
        return QStringLiteral("icon_and_configuration");
    case MenubarDisplayFormat::iconAndConfigurationAndProject:
        return QStringLiteral("icon_and_configuration_and_project");
    case MenubarDisplayFormat::custom:
        return QStringLiteral("custom");
    }
    // Reached only with a number cast to the enum that matches no enumerator; outside debug builds
    // that is undefined behaviour, so check a number before casting it.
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
    case MenubarDisplayFormat::iconAndConfiguration:
        return QCoreApplication::translate("MenubarDisplayFormat", "Icon + Configuration");
    case MenubarDisplayFormat::iconAndConfigurationAndProject:
        return QCoreApplication::translate("MenubarDisplayFormat",
                                           "Icon + Configuration + Project");
    case MenubarDisplayFormat::custom:
        return QCoreApplication::translate("MenubarDisplayFormat", "Custom template");
    }
    Q_UNREACHABLE();
}

std::optional<MenubarDisplayFormat> MenubarDisplayFormats::fromRawValue(const QString &text)
{
    // For "icon_and_project" the first comparison fails and the second returns iconAndProject.
    // Empty text equals no identifier and gives nullopt.
    for (const MenubarDisplayFormat format : allCases()) {
        if (rawValue(format) == text)
            return format;
    }
    return std::nullopt;
}

// A format left out here could still be written by rawValue() but would not be found by
// fromRawValue().
QList<MenubarDisplayFormat> MenubarDisplayFormats::allCases()
{
    return {MenubarDisplayFormat::iconOnly,
            MenubarDisplayFormat::iconAndProject,
            MenubarDisplayFormat::iconAndProjectAndAccount,
            MenubarDisplayFormat::iconAndConfiguration,
            MenubarDisplayFormat::iconAndConfigurationAndProject,
            MenubarDisplayFormat::custom};
}
