/*
 * Opens one temporary preferences file in two ways: through a new Preferences object, or directly
 * with a short-lived QSettings in INI format that sees the raw keys and values.
 */
#include "TempPreferences.h"

#include <QSettings>

TempPreferences::TempPreferences()
{
    m_dir.setAutoRemove(true);
}

std::unique_ptr<Preferences> TempPreferences::open() const
{
    return std::make_unique<Preferences>(filePath());
}

std::optional<QString> TempPreferences::storedText(const QString &key) const
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    // Tells an absent key from one stored with empty text.
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key).toString();
}

void TempPreferences::writeRaw(const QString &key, const QVariant &value) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    // The change reaches the file when `settings` is destroyed at the end of the function;
    // removeKey() relies on the same.
    settings.setValue(key, value);
}

void TempPreferences::removeKey(const QString &key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.remove(key);
}
