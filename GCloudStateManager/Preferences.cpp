#include "GCloudStateManager/Preferences.h"

#include "Models/LocalFile.h"
#include "Models/Logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The tags are part of the file format: changing one makes the values already stored under it read
// as absent.
const QString boolTag = QStringLiteral("bool:");
const QString integerTag = QStringLiteral("integer:");
const QString stringTag = QStringLiteral("string:");
const QString arrayTag = QStringLiteral("array:");
const QString dataTag = QStringLiteral("data:");

QString defaultFilePath()
{
    // A variable that is set but empty counts as unset.
    const QString overridden = qEnvironmentVariable("CORVEL_PREFERENCES_FILE");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/corvel/corvel.conf");
}

// The stored text after `tag`, or none when the value is of another type. A
// value the file holds as anything but one string (a hand-edited list, say)
// belongs to no type.
std::optional<QString> payload(const QSettings *settings, const QString &key, const QString &tag)
{
    if (!settings)
        return std::nullopt;
    const QVariant raw = settings->value(key);
    if (raw.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = raw.toString();
    if (!text.startsWith(tag))
        return std::nullopt;
    return text.mid(tag.size());
}

QString encodeList(const QJsonArray &array)
{
    return arrayTag + QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The tagged text of a value, or none for a type this layer does not store.
std::optional<QString> encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return boolTag + (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return integerTag + QString::number(value.toLongLong());
    case QMetaType::QString:
        return stringTag + value.toString();
    case QMetaType::QStringList:
        return encodeList(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList:
        // Elements need not be strings here, but stringArrayForKey() returns none for a list that
        // holds anything else.
        return encodeList(QJsonArray::fromVariantList(value.toList()));
    case QMetaType::QByteArray:
        return dataTag + QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return std::nullopt;
    }
}

} // namespace

Preferences::Preferences() : Preferences(defaultFilePath()) {}

Preferences::Preferences(const QString &filePath) : m_fileName(filePath)
{
    // Checked as gcloud's files are before QSettings opens it: a FIFO would
    // block the open for good, a huge file would be read whole. Such a file
    // is left alone: the defaults apply and nothing is written over it.
    const auto checked = LocalFile::check(filePath, LocalFile::textLimit);
    if (!checked && checked.error() != LocalFile::Failure::missing) {
        m_problem = filePath + QStringLiteral(": ") +
                    LocalFile::reason(checked.error(), LocalFile::textLimit)
                        .value_or(QStringLiteral("cannot be read"));
        qCWarning(lcFiles).noquote()
            << "cannot read the preferences" << *m_problem << "(the defaults apply)";
        return;
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcFiles).noquote() << "cannot read the preferences" << filePath + u':'
                                     << statusText() << "(the defaults apply)";
}

QString Preferences::statusText() const
{
    return m_settings->status() == QSettings::AccessError ? QStringLiteral("not accessible")
                                                          : QStringLiteral("not an INI file");
}

Preferences::~Preferences() = default;

bool Preferences::boolForKey(const QString &key) const
{
    if (const auto text = payload(m_settings.get(), key, boolTag))
        return *text == u"true";
    // A stored number counts as true when it is not zero, as a boolean reads elsewhere.
    return integerForKey(key) != 0;
}

std::optional<QString> Preferences::stringForKey(const QString &key) const
{
    return payload(m_settings.get(), key, stringTag);
}

qint64 Preferences::integerForKey(const QString &key) const
{
    return storedIntegerForKey(key).value_or(0);
}

std::optional<qint64> Preferences::storedIntegerForKey(const QString &key) const
{
    if (const auto text = payload(m_settings.get(), key, integerTag)) {
        bool ok = false;
        const qint64 value = text->toLongLong(&ok);
        if (!ok)
            return std::nullopt; // damaged text
        return value;
    }
    if (const auto text = payload(m_settings.get(), key, boolTag))
        return *text == u"true" ? 1 : 0;
    return std::nullopt;
}

std::optional<QStringList> Preferences::stringArrayForKey(const QString &key) const
{
    const auto text = payload(m_settings.get(), key, arrayTag);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QStringList strings;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

std::optional<QByteArray> Preferences::dataForKey(const QString &key) const
{
    const auto text = payload(m_settings.get(), key, dataTag);
    if (!text)
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void Preferences::setObject(const QString &key, const std::optional<QVariant> &value)
{
    if (!m_settings) {
        qCWarning(lcFiles).noquote() << "cannot write the preferences" << *m_problem;
        return;
    }
    if (!value || !value->isValid()) {
        m_settings->remove(key);
    } else {
        const auto encoded = encode(*value);
        Q_ASSERT_X(encoded, "Preferences::setObject", "a value of a type that is not stored");
        if (!encoded)
            return;
        m_settings->setValue(key, *encoded);
    }
    // Written through at once: a crash right after a change must not lose it.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcFiles).noquote()
            << "cannot write the preferences" << m_settings->fileName() + u':' << statusText();
}

QString Preferences::fileName() const
{
    return m_settings ? m_settings->fileName() : m_fileName;
}

std::optional<QString> Preferences::problem() const
{
    return m_problem;
}
