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
    if (changes.everything) {
        m_activeName.reset();
        m_configurations.reset();
        m_names.reset();
        m_changed.clear();
        m_reread.clear();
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
    for (const QString &name : changes.configurations) {
        m_changed.insert(name);
        m_reread.remove(name);
    }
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
    if (m_configurations && !m_changed.contains(name)) {
        const qsizetype row = m_configurations->indexOf(name);
        if (row >= 0)
            return m_configurations->propertiesAt(row);
    }
    if (const auto kept = m_reread.constFind(name); kept != m_reread.cend())
        return *kept;
    auto properties = m_reader.readConfigProperties(name);
    // Kept until its file changes, or until the next full list takes it in;
    // a name outside the list (one active_config names without a file) stays here.
    if (properties)
        m_reread.insert(name, *properties);
    return properties;
}

std::expected<QStringList, AppError> CachedConfigReader::readAllConfigNames() const
{
    if (m_configurations && m_changed.isEmpty()) {
        QStringList names;
        names.reserve(m_configurations->size());
        for (qsizetype row = 0; row < m_configurations->size(); ++row)
            names.append(m_configurations->nameAt(row));
        return names;
    }
    return m_reader.readAllConfigNames();
}

std::expected<ConfigurationList, AppError> CachedConfigReader::readAllConfigurations() const
{
    if (m_configurations && m_changed.isEmpty())
        return *m_configurations;
    // Kept while a file in the list cannot be read, so that trying again
    // reads that file alone.
    if (!m_names) {
        auto names = m_reader.readAllConfigNames();
        if (!names)
            return std::unexpected(names.error());
        m_names = std::move(*names);
    }
    const QStringList names = *m_names;
    ConfigurationList configurations;
    configurations.reserve(names.size(), m_configurations ? m_configurations->textSize() : 0);
    // Rows read afresh, and names taken from m_reread, to settle at the end.
    QList<qsizetype> readRows;
    QStringList taken;
    qsizetype next = 0;
    for (const QString &name : names) {
        const bool changed = m_changed.contains(name);
        const qsizetype row =
            m_configurations && !changed ? m_configurations->indexOf(name, next) : -1;
        if (row >= 0) {
            configurations.append(*m_configurations, row);
            next = row + 1;
            continue;
        }
        if (const auto kept = m_reread.constFind(name); kept != m_reread.cend()) {
            configurations.append(name, false, *kept);
            taken.append(name);
            continue;
        }
        const auto properties = m_reader.readConfigProperties(name);
        if (!properties) {
            // What did read is kept, so that trying again reads only what failed.
            for (qsizetype read : std::as_const(readRows))
                m_reread.insert(configurations.nameAt(read), configurations.propertiesAt(read));
            return std::unexpected(properties.error());
        }
        readRows.append(configurations.size());
        configurations.append(name, false, *properties);
    }
    configurations.squeeze();
    m_configurations = configurations;
    m_changed.clear();
    m_names.reset();
    // What the list now holds is held there alone.
    for (const QString &name : std::as_const(taken))
        m_reread.remove(name);
    return configurations;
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
