#include "TarnwickUI/ConfigurationListModel.h"

#include <algorithm>
#include <utility>

void ConfigurationListModel::setConfigurations(const QList<Configuration> &configurations)
{
    const bool sameNames =
        configurations.size() == m_configurations.size() &&
        std::equal(configurations.cbegin(), configurations.cend(), m_configurations.cbegin(),
                   [](const Configuration &a, const Configuration &b) { return a.name == b.name; });
    if (!sameNames) {
        beginResetModel();
        m_configurations = configurations;
        endResetModel();
        return;
    }
    // The same configurations: a switch, or one file rewritten. Shared with
    // the state's list, so keeping it costs no copy.
    const QList<Configuration> previous = std::exchange(m_configurations, configurations);
    for (int row = 0; row < m_configurations.size(); ++row) {
        if (previous.at(row) != m_configurations.at(row)) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed);
        }
    }
}

QString ConfigurationListModel::nameAt(int row) const
{
    return row >= 0 && row < m_configurations.size() ? m_configurations.at(row).name : QString();
}

int ConfigurationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_configurations.size());
}

QVariant ConfigurationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_configurations.size())
        return {};
    const Configuration &configuration = m_configurations.at(index.row());
    const QString project = configuration.properties.project.value_or(QString());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return configuration.name;
    case SecondaryTextRole:
        return project;
    case Qt::ToolTipRole:
        return project.isEmpty() ? configuration.name
                                 : configuration.name + QStringLiteral("\n") + project;
    case Qt::AccessibleTextRole:
        return configuration.isActive ? tr("%1, active").arg(configuration.name)
                                      : configuration.name;
    case IsActiveRole:
        return configuration.isActive;
    default:
        return {};
    }
}
