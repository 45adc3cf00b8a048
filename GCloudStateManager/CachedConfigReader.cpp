/*
 * Keeps the result of a successful read in a slot per kind of data, or per name for configuration
 * properties, and answers later calls from it without touching the underlying reader. forget()
 * empties slots, so it has to run before the reads that should see a change. The const read
 * methods fill mutable slots, so two threads must not use one object at once.
 */
#include "GCloudStateManager/CachedConfigReader.h"

namespace {

// Reads through `read` unless `kept` holds the value; keeps a success.
template <typename T, typename Read>
std::expected<T, AppError> keptOrRead(std::optional<T> &kept, Read read)
{
    // For the legacy properties T is itself an optional: a slot holding an empty one means "read,
    // nothing there" and counts as kept.
    if (kept)
        return *kept;
    std::expected<T, AppError> value = read();
    if (value)
        kept = *value;
    return value;
}

} // namespace

CachedConfigReader::CachedConfigReader(const GCloudConfigReading &reader) : m_reader(reader) {}

void CachedConfigReader::forget(const ContextChanges &changes)
{
    // Only this branch drops the legacy, installation and environment values; a partial change
    // leaves them as they were.
    if (changes.everything) {
        m_activeName.reset();
        m_names.reset();
        m_properties.clear();
        m_legacy.reset();
        m_installation.reset();
        m_environment.reset();
        m_adc.reset();
        m_accounts.reset();
        return;
    }
    if (changes.activeConfigName)
        m_activeName.reset();
    // A configuration's file written, made or removed: its entry, and the
    // list of names it may have joined or left.
    if (!changes.configurations.isEmpty())
        m_names.reset();
    // With "dev" and "prod" kept, a change to "dev" drops that entry and the name list, while
    // "prod" is still answered from memory.
    for (const QString &name : changes.configurations)
        m_properties.remove(name);
    if (changes.accounts)
        m_accounts.reset();
    if (changes.adc)
        m_adc.reset();
}

std::expected<ActiveConfigName, AppError> CachedConfigReader::readActiveConfigName() const
{
    return keptOrRead(m_activeName, [this] { return m_reader.readActiveConfigName(); });
}

std::expected<ConfigProperties, AppError>
CachedConfigReader::readConfigProperties(const QString &name) const
{
    const auto kept = m_properties.constFind(name);
    if (kept != m_properties.cend())
        return *kept;
    auto properties = m_reader.readConfigProperties(name);
    if (properties)
        m_properties.insert(name, *properties);
    return properties;
}

std::expected<QStringList, AppError> CachedConfigReader::readAllConfigNames() const
{
    return keptOrRead(m_names, [this] { return m_reader.readAllConfigNames(); });
}

std::expected<std::optional<ConfigProperties>, AppError>
CachedConfigReader::readLegacyProperties() const
{
    return keptOrRead(m_legacy, [this] { return m_reader.readLegacyProperties(); });
}

std::expected<ConfigProperties, AppError> CachedConfigReader::readInstallationProperties() const
{
    return keptOrRead(m_installation, [this] { return m_reader.readInstallationProperties(); });
}

ConfigProperties CachedConfigReader::readEnvironmentProperties() const
{
    // This read has no error to pass on, so the slot is filled whatever comes back.
    if (!m_environment)
        m_environment = m_reader.readEnvironmentProperties();
    return *m_environment;
}

std::expected<ADCState, AppError> CachedConfigReader::readADCState() const
{
    return keptOrRead(m_adc, [this] { return m_reader.readADCState(); });
}

std::expected<QStringList, AppError> CachedConfigReader::readAuthenticatedAccounts() const
{
    return keptOrRead(m_accounts, [this] { return m_reader.readAuthenticatedAccounts(); });
}
