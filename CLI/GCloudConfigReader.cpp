#include "CLI/GCloudConfigReader.h"

#include "CLI/INIParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>

namespace {

const QString activeConfigFile = QStringLiteral("active_config");
const QString configurationsDir = QStringLiteral("configurations");
const QString configFilePrefix = QStringLiteral("config_");
const QString propertiesFile = QStringLiteral("properties");
const QString adcFile = QStringLiteral("application_default_credentials.json");
const QString credentialsDatabase = QStringLiteral("credentials.db");

enum class ReadFailure { missing, unreadable };

// The whole file, read with as few system calls as possible: a context read
// opens every configuration file, and status bars call it often. A path that
// names a directory is unreadable, not missing.
std::expected<QByteArray, ReadFailure> readBytes(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? ReadFailure::missing
                                                                   : ReadFailure::unreadable);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::unexpected(ReadFailure::unreadable);
    }
    QByteArray bytes;
    bytes.resize(qMax<qsizetype>(qsizetype(info.st_size), 4096));
    qsizetype filled = 0;
    // A regular file is read up to the size fstat gave; files that report no
    // size are read to the end.
    while (info.st_size == 0 || filled < qsizetype(info.st_size)) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::unexpected(ReadFailure::unreadable);
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

// The whole file as text; a file that is not UTF-8 is unreadable.
std::expected<QString, ReadFailure> readUtf8(const QString &path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::unexpected(ReadFailure::unreadable);
    return text;
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QString> property(const INIParser::Sections &sections, const QString &section,
                                const QString &key)
{
    const auto found = sections.constFind(section);
    if (found == sections.cend())
        return std::nullopt;
    const auto value = found->constFind(key);
    return value == found->cend() ? std::nullopt : std::optional(*value);
}

// An impersonated-credentials file names its target in a resource path:
// ".../serviceAccounts/<e-mail>:generateAccessToken".
std::optional<QString> emailFromImpersonationUrl(const QString &url)
{
    static const QString marker = QStringLiteral("serviceAccounts/");
    const qsizetype at = url.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QString rest = url.mid(at + marker.size());
    const qsizetype colon = rest.indexOf(u':');
    return colon < 0 ? rest : rest.left(colon);
}

bool isBusy(int resultCode)
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("Unknown error");
}

} // namespace

GCloudConfigReader::GCloudConfigReader(const std::optional<QString> &configDirectory)
    : m_configDirectory(configDirectory.value_or(defaultConfigDirectory()))
{
}

QString GCloudConfigReader::defaultConfigDirectory()
{
    // Taken exactly as given, even when it begins with "~" or is empty.
    if (qEnvironmentVariableIsSet("CLOUDSDK_CONFIG"))
        return qEnvironmentVariable("CLOUDSDK_CONFIG");
    return QDir::homePath() + QStringLiteral("/.config/gcloud");
}

QString GCloudConfigReader::path(const QString &relative) const
{
    if (m_configDirectory.endsWith(u'/'))
        return m_configDirectory + relative;
    return m_configDirectory + u'/' + relative;
}

std::expected<QString, AppError> GCloudConfigReader::readActiveConfigName() const
{
    const auto text = readUtf8(path(activeConfigFile));
    if (!text)
        return QStringLiteral("default");
    return text->trimmed();
}

std::expected<ConfigProperties, AppError>
GCloudConfigReader::readConfigProperties(const QString &name) const
{
    QString file = path(configurationsDir + u'/' + configFilePrefix + name);
    auto text = readUtf8(file);
    if (!text && text.error() == ReadFailure::missing) {
        file = path(propertiesFile);
        text = readUtf8(file);
    }
    if (!text && text.error() == ReadFailure::missing)
        return ConfigProperties{};
    if (!text)
        return std::unexpected(AppError::configFileUnreadable(file));

    const INIParser::Sections sections = INIParser::parse(*text);
    return ConfigProperties{
        .project = property(sections, QStringLiteral("core"), QStringLiteral("project")),
        .account = property(sections, QStringLiteral("core"), QStringLiteral("account")),
        .region = property(sections, QStringLiteral("compute"), QStringLiteral("region")),
        .zone = property(sections, QStringLiteral("compute"), QStringLiteral("zone")),
        .impersonateServiceAccount = property(sections, QStringLiteral("auth"),
                                              QStringLiteral("impersonate_service_account")),
    };
}

std::expected<QStringList, AppError> GCloudConfigReader::readAllConfigNames() const
{
    const QString directory = path(configurationsDir);
    const QFileInfo info(directory);
    if (!info.exists())
        return QStringList{QStringLiteral("default")};
    // QDir gives an empty listing for a directory it cannot read, so tell the
    // two apart first.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::unexpected(AppError::configFileUnreadable(directory));

    const QStringList entries = QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList names;
    for (const QString &entry : entries) {
        if (entry.startsWith(configFilePrefix))
            names.append(entry.mid(configFilePrefix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::expected<ADCState, AppError> GCloudConfigReader::readADCState() const
{
    const QString file = path(adcFile);
    const auto bytes = readBytes(file);
    if (!bytes && bytes.error() == ReadFailure::missing)
        return ADCState::empty;
    if (!bytes)
        return std::unexpected(AppError::configFileUnreadable(file));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(AppError::configFileUnreadable(file));
    if (!document.isObject())
        return ADCState::empty;

    const QJsonObject object = document.object();
    ADCState state;
    state.type =
        ADCTypes::fromString(stringMember(object, QStringLiteral("type")).value_or(QString()))
            .value_or(ADCType::none);
    state.quotaProject = stringMember(object, QStringLiteral("quota_project_id"));
    state.clientEmail = stringMember(object, QStringLiteral("client_email"));
    if (!state.clientEmail) {
        if (const auto url =
                stringMember(object, QStringLiteral("service_account_impersonation_url")))
            state.clientEmail = emailFromImpersonationUrl(*url);
    }
    state.isValid = true;
    return state;
}

std::expected<QStringList, AppError> GCloudConfigReader::readAuthenticatedAccounts() const
{
    const QString file = path(credentialsDatabase);
    if (!QFileInfo::exists(file))
        return QStringList{};

    // Read-only and without a busy timeout: while gcloud holds a write lock,
    // stepping fails at once and we keep the rows read so far.
    sqlite3 *db = nullptr;
    const QByteArray utf8Path = file.toUtf8();
    if (sqlite3_open_v2(utf8Path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString message = sqliteMessage(db);
        sqlite3_close(db);
        return std::unexpected(
            AppError::configFileUnreadable(file + QStringLiteral(": ") + message));
    }

    sqlite3_stmt *statement = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, "SELECT account_id FROM credentials", -1, &statement, nullptr);
    if (isBusy(prepared)) {
        // gcloud is writing the database right now (a sign-in): no rows can be
        // read at this moment, which is not a fault of the file. The write
        // that follows brings another refresh.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return QStringList{};
    }
    if (prepared != SQLITE_OK) {
        const QString message = sqliteMessage(db);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return std::unexpected(
            AppError::parseError(QStringLiteral("SQLite prepare failed: ") + message));
    }

    QStringList accounts;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        if (!text)
            continue;
        // Outside Google's default universe gcloud stores "<e-mail>#<universe domain>".
        const QString accountId = QString::fromUtf8(text);
        accounts.append(accountId.section(u'#', 0, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);

    std::sort(accounts.begin(), accounts.end());
    return accounts;
}
