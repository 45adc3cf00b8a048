#pragma once

#include "GCloudStateManager/Preferences.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

// A preferences file of its own for one test. open() gives a new Preferences
// on it, as the next start of the application would see it; the raw helpers
// look at or change the file behind the stores' back.
class TempPreferences {
public:
    TempPreferences();

    QString filePath() const { return m_dir.filePath(QStringLiteral("corvel.conf")); }
    std::unique_ptr<Preferences> open() const;

    // The text the file holds for a key, none when the key is absent.
    std::optional<QString> storedText(const QString &key) const;
    // Writes a value straight through QSettings, bypassing the type tags (a
    // hand-edited or damaged file).
    void writeRaw(const QString &key, const QVariant &value) const;
    void removeKey(const QString &key) const;
    bool contains(const QString &key) const { return storedText(key).has_value(); }

private:
    QTemporaryDir m_dir;
};
