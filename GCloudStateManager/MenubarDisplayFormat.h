#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the status item shows beside its icon.
enum class MenubarDisplayFormat { iconOnly, iconAndProject, iconAndProjectAndAccount };

namespace MenubarDisplayFormats {
// The stored form: "icon_only", "icon_and_project", "icon_and_project_and_account".
QString rawValue(MenubarDisplayFormat format);
// What the user reads: "Icon only", "Icon + Project", "Icon + Project + Account".
QString label(MenubarDisplayFormat format);
// Exactly the three raw values, case-sensitive, no trimming.
std::optional<MenubarDisplayFormat> fromRawValue(const QString &text);
QList<MenubarDisplayFormat> allCases();
} // namespace MenubarDisplayFormats
