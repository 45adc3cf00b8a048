#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// The small key-value layer the stores persist through. Reads of an absent key
// (or of a value of another type) give the "nothing" result of each
// operation; writing no value removes the key. Values keep their types across
// a restart.
//
// The file is an INI file written through QSettings. INI keeps only text, so
// every value is stored with its type in front ("bool:true", "integer:90",
// "string:icon_only", "array:[\"p1\"]" as JSON, "data:" and Base64) and read
// back as exactly that type; only booleans and integers read as each other
// (true is 1, any number but 0 is true). setObject() stores booleans,
// integers, strings, lists and byte arrays; each write reaches the file
// before it returns.
class Preferences {
public:
    // The user's preferences: $CORVEL_PREFERENCES_FILE when set (tests and the
    // end-to-end run keep the user's file out of reach), else
    // "corvel/corvel.conf" under the XDG configuration directory.
    Preferences();
    // A preferences file of its own (tests).
    explicit Preferences(const QString &filePath);
    ~Preferences();

    bool boolForKey(const QString &key) const; // false when absent
    std::optional<QString>
    stringForKey(const QString &key) const;         // none when absent or not a string
    qint64 integerForKey(const QString &key) const; // 0 when absent or not a number
    // For settings where 0 is a value of its own: none when absent or not a number.
    std::optional<qint64> storedIntegerForKey(const QString &key) const;
    std::optional<QStringList>
    stringArrayForKey(const QString &key) const; // none unless an array of strings
    std::optional<QByteArray> dataForKey(const QString &key) const; // none when absent or not data
    void setObject(const QString &key, const std::optional<QVariant> &value);

    QString fileName() const;
    // Set when the file is there but is no regular file or is larger than
    // 4 MiB ("PATH: not a regular file"): the defaults apply, writes are
    // dropped and the file is left as it is.
    std::optional<QString> problem() const;

private:
    // What went wrong with the file, for the log.
    QString statusText() const;

    QString m_fileName;
    std::optional<QString> m_problem;
    // None while there is a problem.
    std::unique_ptr<QSettings> m_settings;
};
