#include "FakeConfigReader.h"

#include <algorithm>

std::expected<QString, AppError> FakeConfigReader::readActiveConfigName() const
{
    ++m_reads;
    if (activeNameFailure)
        return std::unexpected(*activeNameFailure);
    return activeName;
}

std::expected<ConfigProperties, AppError>
FakeConfigReader::readConfigProperties(const QString &name) const
{
    ++m_reads;
    if (const auto failure = propertiesFailures.constFind(name);
        failure != propertiesFailures.cend())
        return std::unexpected(*failure);
    if (const auto found = configurations.constFind(name); found != configurations.cend())
        return *found;
    return fallbackProperties.value_or(ConfigProperties{});
}

std::expected<QStringList, AppError> FakeConfigReader::readAllConfigNames() const
{
    ++m_reads;
    if (allNamesFailure)
        return std::unexpected(*allNamesFailure);
    if (configurations.isEmpty())
        return QStringList{QStringLiteral("default")};
    return configurations.keys(); // QMap keeps its keys in code-point order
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
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
