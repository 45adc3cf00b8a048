/*
 * Keeps the last credential checks in a small JSON file and decides how far they apply to the
 * credentials in use now. save() builds the JSON and replaces the file as a whole; load() reads it
 * back and returns either a complete record or nothing. current() touches no file: it takes what
 * load() returned, with the caller's own credentials and time, and picks the parts that fit. The
 * writing and reading helpers share key names and the time format, so a change to one side needs
 * the same change on the other.
 */
#include "GCloudStateManager/CredentialHealthFile.h"

#include "Models/LocalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// An absent value is written as an explicit null, though readOptional() accepts a missing key as
// well.
QJsonValue optionalString(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Present and a string, absent and null, or unreadable (a number, say).
std::optional<std::optional<QString>> readOptional(const QJsonObject &object, const QString &key)
{
    // The outer optional says whether the value could be read, the inner one whether there is a
    // value. Callers test the outer one to reject the file and store the inner one.
    const QJsonValue value = object.value(key);
    if (value.isString())
        return std::optional<QString>(value.toString());
    if (value.isNull() || value.isUndefined())
        return std::optional<QString>();
    return std::nullopt;
}

std::optional<QDateTime> readTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // A time with an offset is converted, so 12:00:00+02:00 becomes 10:00:00 UTC.
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

QJsonObject checkJson(const CredentialCheck &check)
{
    // Qt::ISODate holds whole seconds. A check made at 10:00:00.750 reads back as 10:00:00, so a
    // reloaded record need not equal the one saved.
    return {
        {QStringLiteral("state"), CredentialStates::stringValue(check.state)},
        {QStringLiteral("checkedAt"),
         check.checkedAt ? QJsonValue(check.checkedAt->toUTC().toString(Qt::ISODate))
                         : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("headline"), optionalString(check.headline)},
    };
}

std::optional<CredentialCheck> readCheck(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto state =
        CredentialStates::fromString(object.value(QStringLiteral("state")).toString());
    const auto headline = readOptional(object, QStringLiteral("headline"));
    if (!state || !headline)
        return std::nullopt;
    CredentialCheck check{.state = *state, .headline = *headline};
    // A null time is accepted and leaves checkedAt unset. A missing key is undefined, not null, so
    // it goes to readTime(), fails there and rejects the check, whereas a missing headline is
    // allowed.
    if (!object.value(QStringLiteral("checkedAt")).isNull()) {
        check.checkedAt = readTime(object.value(QStringLiteral("checkedAt")));
        if (!check.checkedAt)
            return std::nullopt;
    }
    return check;
}

} // namespace

CredentialHealthFile::CredentialHealthFile(QString filePath) : m_filePath(std::move(filePath)) {}

QString CredentialHealthFile::defaultFilePath()
{
    // The generic cache location has no application name in it, so programs with different names
    // arrive at the same file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/corvel/credentials.json");
}

std::optional<CredentialHealthFile::Saved> CredentialHealthFile::load() const
{
    const auto bytes = LocalFile::read(m_filePath, maximumFileSize);
    if (!bytes)
        return std::nullopt;
    // Malformed JSON gives a null document, so the one isObject() test turns away both broken text
    // and a top-level array.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const auto account = readOptional(root, QStringLiteral("account"));
    const auto impersonated = readOptional(root, QStringLiteral("impersonatedServiceAccount"));
    const auto adcPath = readOptional(root, QStringLiteral("adcPath"));
    const auto staleAfter = readTime(root.value(QStringLiteral("staleAfter")));
    const auto cli = readCheck(root.value(QStringLiteral("cli")));
    const auto adc = readCheck(root.value(QStringLiteral("adc")));
    // One bad part discards the whole record. For the three strings this tests only the outer
    // optional: a null account passes and is stored as absent.
    if (!account || !impersonated || !adcPath || !staleAfter || !cli || !adc)
        return std::nullopt;
    return Saved{.health = CredentialHealth{.cli = *cli,
                                            .adc = *adc,
                                            .account = *account,
                                            .impersonatedServiceAccount = *impersonated,
                                            .adcPath = *adcPath},
                 .staleAfter = *staleAfter};
}

std::expected<void, AppError> CredentialHealthFile::save(const Saved &saved)
{
    const CredentialHealth &health = saved.health;
    const QJsonObject root{
        {QStringLiteral("account"), optionalString(health.account)},
        {QStringLiteral("impersonatedServiceAccount"),
         optionalString(health.impersonatedServiceAccount)},
        {QStringLiteral("adcPath"), optionalString(health.adcPath)},
        {QStringLiteral("staleAfter"), saved.staleAfter.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("cli"), checkJson(health.cli)},
        {QStringLiteral("adc"), checkJson(health.adc)},
    };
    const QByteArray content = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // QSaveFile does not create folders, so this must come before the open. mkpath() also succeeds
    // when the folder is already there.
    const QString directory = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(directory))
        return std::unexpected(AppError::unknown(
            QCoreApplication::translate("CredentialHealthFile",
                                        "Could not create the folder %1 for the credential checks")
                .arg(directory)));
    // The content goes to a temporary file that commit() renames over the old one. A reader sees
    // the old record or the new one, and a failure before the rename leaves the old one in place.
    QSaveFile file(m_filePath);
    // Unbuffered, so that a short write shows here instead of being committed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(content) != content.size() || !file.commit())
        return std::unexpected(AppError::unknown(
            QCoreApplication::translate("CredentialHealthFile",
                                        "Could not save the credential checks to %1: %2")
                .arg(m_filePath, file.errorString())));
    return {};
}

CredentialHealth
CredentialHealthFile::current(const std::optional<Saved> &saved,
                              const std::optional<QString> &account,
                              const std::optional<QString> &impersonatedServiceAccount,
                              const std::optional<QString> &adcPath, const QDateTime &now)
{
    // The result names the caller's credentials, not the saved ones, and both checks start at
    // their defaults until a match below fills them in.
    CredentialHealth result{.account = account,
                            .impersonatedServiceAccount = impersonatedServiceAccount,
                            .adcPath = adcPath};
    // The limit itself still counts: with staleAfter at 12:00:00, the checks hold at 12:00:00 and
    // are dropped from the next instant on.
    if (!saved || now > saved->staleAfter)
        return result;
    const CredentialHealth &health = saved->health;
    // Each side is about its own credentials: a terminal with another
    // account may still use the same ADC.
    if (health.account == account &&
        health.impersonatedServiceAccount == impersonatedServiceAccount)
        result.cli = health.cli;
    // Two absent paths compare equal, so a check saved without an ADC path applies when there is
    // none now. The same holds for the account and impersonation above.
    if (health.adcPath == adcPath)
        result.adc = health.adc;
    return result;
}
