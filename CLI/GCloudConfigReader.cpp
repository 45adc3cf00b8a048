#include "CLI/GCloudConfigReader.h"

#include "CLI/GCloudInstallation.h"
#include "CLI/INIParser.h"
#include "Models/AuthContext.h"
#include "Models/CodePointOrder.h"
#include "Models/LocalFile.h"
#include "Models/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <sqlite3.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const QString activeConfigFile = QStringLiteral("active_config");
const QString configurationsDir = QStringLiteral("configurations");
const QString configFilePrefix = QStringLiteral("config_");
const QString propertiesFile = QStringLiteral("properties");
const QString adcFile = QStringLiteral("application_default_credentials.json");
const QString credentialsDatabase = QStringLiteral("credentials.db");
const QString defaultConfigName = QStringLiteral("default");
// gcloud's reserved name for "no configuration": it has no file.
const QString noConfigName = QStringLiteral("NONE");
// What gcloud writes at the top of the legacy properties file once it has
// moved its contents into the configuration "default".
const QString legacyMovedHeader =
    QStringLiteral("# This properties file has been superseded by named configurations.\n"
                   "# Editing it will have no effect.\n\n");

AppError unreadable(const QString &path, LocalFile::Failure failure, qint64 limit)
{
    const auto reason = LocalFile::reason(failure, limit);
    qCWarning(lcFiles).noquote() << "cannot read" << path + u':'
                                 << reason.value_or(QStringLiteral("unreadable"));
    return AppError::configFileUnreadable(reason ? path + QStringLiteral(": ") + *reason : path);
}

// The whole file as UTF-8 text; absent when the file is missing.
std::expected<std::optional<QString>, AppError> readText(const QString &path)
{
    const auto bytes = LocalFile::read(path);
    if (!bytes && bytes.error() == LocalFile::Failure::missing)
        return std::nullopt;
    if (!bytes)
        return std::unexpected(unreadable(path, bytes.error(), LocalFile::textLimit));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        qCWarning(lcFiles).noquote() << "cannot read" << path + u':' << "not UTF-8 text";
        return std::unexpected(AppError::configFileUnreadable(path));
    }
    return text;
}

std::optional<QString> stringMember(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A section's own key first, then the file's [DEFAULT] section, which gcloud's
// reader merges into every section the file has.
std::optional<QString> property(const INIParser::Sections &sections, GCloudProperty which)
{
    const auto found = sections.constFind(GCloudProperties::section(which));
    if (found == sections.cend())
        return std::nullopt;
    const QString key = GCloudProperties::key(which);
    if (const auto value = found->constFind(key); value != found->cend())
        return *value;
    const auto defaults = sections.constFind(QStringLiteral("DEFAULT"));
    if (defaults == sections.cend())
        return std::nullopt;
    const auto value = defaults->constFind(key);
    return value == defaults->cend() ? std::nullopt : std::optional(*value);
}

ConfigProperties properties(const QString &text)
{
    const INIParser::Sections sections = INIParser::parse(text);
    ConfigProperties result;
    for (GCloudProperty which : GCloudProperties::all)
        result.value(which) = property(sections, which);
    return result;
}

std::expected<ConfigProperties, AppError> readPropertiesFile(const QString &path)
{
    const auto text = readText(path);
    if (!text)
        return std::unexpected(text.error());
    return *text ? properties(**text) : ConfigProperties{};
}

// gcloud's rule for a name in active_config (Python's re.match of
// ^[a-z][-a-z0-9]*$, whose "$" also matches before one final newline, which
// then stays part of the name), or its reserved NONE.
bool isValidConfigName(const QString &name)
{
    if (name == noConfigName)
        return true;
    QStringView text(name);
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty() || text[0] < u'a' || text[0] > u'z')
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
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

GCloudConfigReader::GCloudConfigReader(Setup setup)
    : m_configDirectory(setup.configDirectory.value_or(defaultConfigDirectory(setup.environment))),
      m_installationProperties(findInstallationProperties(setup)),
      m_environment(std::move(setup.environment))
{
}

QString GCloudConfigReader::defaultConfigDirectory(const QProcessEnvironment &environment)
{
    // Taken exactly as given, even when it begins with "~"; gcloud treats an
    // empty value as unset.
    const QString given = environment.value(QStringLiteral("CLOUDSDK_CONFIG"));
    if (!given.isEmpty())
        return given;
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    return home + QStringLiteral("/.config/gcloud");
}

QString GCloudConfigReader::path(const QString &relative) const
{
    if (m_configDirectory.endsWith(u'/'))
        return m_configDirectory + relative;
    return m_configDirectory + u'/' + relative;
}

std::expected<ActiveConfigName, AppError> GCloudConfigReader::readActiveConfigName() const
{
    const QString fromEnvironment = m_environment.value(AuthContext::activeConfigurationVariable);
    if (!fromEnvironment.isEmpty())
        return ActiveConfigName{{fromEnvironment, ValueSource::environment}, false};

    const QString file = path(activeConfigFile);
    const auto text = readText(file);
    if (!text)
        return std::unexpected(text.error());
    const SourcedValue fallback{defaultConfigName, ValueSource::configuration};
    if (!*text)
        return ActiveConfigName{fallback, true};
    // The content is taken as it is, without trimming, as gcloud takes it;
    // gcloud reads it as text, where CR LF and a lone CR are one "\n".
    QString name = **text;
    name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    name.replace(u'\r', u'\n');
    if (name.isEmpty())
        return ActiveConfigName{fallback, false};
    if (isValidConfigName(name))
        return ActiveConfigName{{name, ValueSource::configuration}, false};
    // gcloud removes a file it rejects and starts afresh, as without one.
    return ActiveConfigName{fallback, true};
}

std::expected<ConfigProperties, AppError>
GCloudConfigReader::readConfigProperties(const QString &name) const
{
    if (name == noConfigName)
        return ConfigProperties{};
    return readPropertiesFile(path(configurationsDir + u'/' + configFilePrefix + name));
}

std::expected<QStringList, AppError> GCloudConfigReader::readAllConfigNames() const
{
    const QString directory = path(configurationsDir);
    const QFileInfo info(directory);
    if (!info.exists())
        return QStringList{defaultConfigName};
    // A directory that cannot be read is told apart first, with the reason.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        qCWarning(lcFiles).noquote() << "cannot read" << directory + u':'
                                     << (info.isDir() ? "permission denied" : "not a folder");
        return std::unexpected(AppError::configFileUnreadable(directory));
    }

    // Straight from the directory, every kind of entry as gcloud lists them:
    // QDir would ask the file system about each one, and with thousands of
    // configurations that is most of the read.
    DIR *listing = ::opendir(QFile::encodeName(directory).constData());
    if (!listing) {
        qCWarning(lcFiles).noquote() << "cannot read" << directory + u':' << strerror(errno);
        return std::unexpected(AppError::configFileUnreadable(directory));
    }
    const QByteArray prefix = configFilePrefix.toLatin1();
    QStringList names;
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
            names.append(QFile::decodeName(entry->d_name + prefix.size()));
    }
    ::closedir(listing);
    CodePointOrder::sort(names);
    return names;
}

std::expected<std::optional<ConfigProperties>, AppError>
GCloudConfigReader::readLegacyProperties() const
{
    const auto text = readText(path(propertiesFile));
    if (!text)
        return std::unexpected(text.error());
    if (!*text || (*text)->isEmpty() || (*text)->startsWith(legacyMovedHeader))
        return std::nullopt;
    return properties(**text);
}

// Found once: the environment is fixed, and gcloud's installation does not
// move while the program runs. The file itself is read on every call.
std::optional<QString> GCloudConfigReader::findInstallationProperties(const Setup &setup)
{
    // The given gcloud when it is there, as the commands find it; else the PATH's.
    const bool given = setup.gcloudPath && QFileInfo(*setup.gcloudPath).isExecutable();
    const auto gcloud =
        given ? setup.gcloudPath
              : GCloudInstallation::findOnPath(setup.environment.value(QStringLiteral("PATH")));
    return gcloud ? GCloudInstallation::propertiesFile(*gcloud) : std::nullopt;
}

std::expected<ConfigProperties, AppError> GCloudConfigReader::readInstallationProperties() const
{
    if (!m_installationProperties)
        return ConfigProperties{};
    return readPropertiesFile(*m_installationProperties);
}

ConfigProperties GCloudConfigReader::readEnvironmentProperties() const
{
    ConfigProperties result;
    for (GCloudProperty which : GCloudProperties::all) {
        const QString variable = GCloudProperties::environmentVariable(which);
        // Set to the empty string is set: gcloud then uses the empty value.
        if (m_environment.contains(variable))
            result.value(which) = m_environment.value(variable);
    }
    return result;
}

QString GCloudConfigReader::adcFileInUse() const
{
    const QString named = m_environment.value(ADCState::environmentVariable);
    return named.isEmpty() ? path(adcFile) : named;
}

std::expected<ADCState, AppError> GCloudConfigReader::readADCState() const
{
    // The client libraries take the file the environment names before gcloud's own.
    const QString named = m_environment.value(ADCState::environmentVariable);
    const QString file = adcFileInUse();
    const ValueSource source =
        named.isEmpty() ? ValueSource::configuration : ValueSource::environment;

    const auto bytes = LocalFile::read(file);
    if (!bytes && bytes.error() == LocalFile::Failure::missing) {
        ADCState state = ADCState::empty;
        // A named file that is missing is still the one the libraries try.
        if (!named.isEmpty()) {
            state.path = file;
            state.source = source;
        }
        return state;
    }
    if (!bytes)
        return std::unexpected(unreadable(file, bytes.error(), LocalFile::textLimit));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The parser's message and offset only: the file holds credentials.
        qCWarning(lcFiles).noquote()
            << "cannot read" << file + u':' << "not JSON," << parseError.errorString()
            << "at offset" << parseError.offset;
        return std::unexpected(AppError::configFileUnreadable(file));
    }

    ADCState state = ADCState::empty;
    state.path = file;
    state.source = source;
    if (!document.isObject())
        return state;
    const QJsonObject object = document.object();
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
    // SQLite would block on a FIFO and read whatever a device gives.
    const auto checked = LocalFile::check(file, credentialDatabaseLimit);
    if (!checked && checked.error() == LocalFile::Failure::missing)
        return QStringList{};
    if (!checked && checked.error() != LocalFile::Failure::unreadable)
        return std::unexpected(unreadable(file, checked.error(), credentialDatabaseLimit));

    // Read-only and without a busy timeout: while gcloud holds a write lock,
    // stepping fails at once and we keep the rows read so far.
    sqlite3 *db = nullptr;
    const QByteArray utf8Path = file.toUtf8();
    if (sqlite3_open_v2(utf8Path.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString message = sqliteMessage(db);
        sqlite3_close(db);
        qCWarning(lcFiles).noquote() << "cannot open" << file + u':' << message;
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
        qCDebug(lcFiles).noquote() << file << "is locked by a gcloud write; read again later";
        return QStringList{};
    }
    if (prepared != SQLITE_OK) {
        const QString message = sqliteMessage(db);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        qCWarning(lcFiles).noquote() << "cannot read" << file + u':' << message;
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

    CodePointOrder::sort(accounts);
    return accounts;
}
