#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the status item shows beside its icon. `custom` is the user's own
// template, with the fields of `corvel status --format`.
enum class MenubarDisplayFormat {
    iconOnly,
    iconAndProject,
    iconAndProjectAndAccount,
    iconAndConfiguration,
    iconAndConfigurationAndProject,
    custom,
};

namespace MenubarDisplayFormats {
// The stored form: "icon_only", "icon_and_project", "icon_and_project_and_account",
// "icon_and_configuration", "icon_and_configuration_and_project", "custom".
QString rawValue(MenubarDisplayFormat format);
// What the user reads: "Icon only", "Icon + Project", "Icon + Project + Account",
// "Icon + Configuration", "Icon + Configuration + Project", "Custom template".
QString label(MenubarDisplayFormat format);
// Exactly the raw values, case-sensitive, no trimming.
std::optional<MenubarDisplayFormat> fromRawValue(const QString &text);
QList<MenubarDisplayFormat> allCases();
} // namespace MenubarDisplayFormats
