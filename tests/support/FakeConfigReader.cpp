/*
 * Answers reads straight from the public fields, so a change made between two calls shows in the
 * next one. Every read here raises the shared counter first, so a failing read counts too, and a
 * set failure is tested before the data it hides.
 */
#include "FakeConfigReader.h"

#include "Models/CodePointOrder.h"

std::expected<ActiveConfigName, AppError> FakeConfigReader::readActiveConfigName() const
{
    ++m_reads;
    if (activeNameFailure)
        return std::unexpected(*activeNameFailure);
    return ActiveConfigName{{activeName, activeNameSource}, activeNameIsImplicit};
}

std::expected<ConfigProperties, AppError>
FakeConfigReader::readConfigProperties(const QString &name) const
{
    ++m_reads;
    if (const auto failure = propertiesFailures.constFind(name);
        failure != propertiesFailures.cend())
        return std::unexpected(*failure);
    // An unknown name gives default-constructed properties. Unlike the operator[] behind active(),
    // value() adds no entry that readAllConfigNames() would then list.
    return configurations.value(name);
}

std::expected<QStringList, AppError> FakeConfigReader::readAllConfigNames() const
{
    ++m_reads;
    if (allNamesFailure)
        return std::unexpected(*allNamesFailure);
    if (configurations.isEmpty())
        return QStringList{QStringLiteral("default")};
    QStringList names = configurations.keys();
    // QMap orders its keys by UTF-16 code unit, which is not code-point order beyond U+FFFF:
    // U+1F600 starts with 0xD83D and would come before U+FF5E.
    CodePointOrder::sort(names);
    return names;
}

std::expected<std::optional<ConfigProperties>, AppError>
FakeConfigReader::readLegacyProperties() const
{
    ++m_reads;
    return legacyProperties;
}

std::expected<ConfigProperties, AppError> FakeConfigReader::readInstallationProperties() const
{
    ++m_reads;
    if (installationFailure)
        return std::unexpected(*installationFailure);
    return installationProperties;
}

ConfigProperties FakeConfigReader::readEnvironmentProperties() const
{
    ++m_reads;
    return environmentProperties;
}

std::expected<ADCState, AppError> FakeConfigReader::readADCState() const
{
    ++m_reads;
    if (adcFailure)
        return std::unexpected(*adcFailure);
    return adcState;
}

std::expected<QStringList, AppError> FakeConfigReader::readAuthenticatedAccounts() const
{
    ++m_reads;
    if (accountsFailure)
        return std::unexpected(*accountsFailure);
    QStringList sorted = authenticatedAccounts;
    CodePointOrder::sort(sorted);
    return sorted;
}
