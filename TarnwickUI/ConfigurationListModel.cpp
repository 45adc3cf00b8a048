/*
 * Keeps the list the rows are read from and announces a new one with as little repainting as it
 * can: a model reset when the names or their order differ, otherwise a dataChanged for a row whose
 * configuration differs. Views read through rowCount and data, while nameAt serves handlers that
 * hold just a row number.
 */
#include "TarnwickUI/ConfigurationListModel.h"

#include <utility>

void ConfigurationListModel::setConfigurations(const ConfigurationList &configurations)
{
    // Names are compared position by position, so a, b against b, a stops at row 0 and leads to a
    // reset. Two empty lists count as the same and emit nothing.
    bool sameNames = configurations.size() == m_configurations.size();
    for (qsizetype row = 0; sameNames && row < configurations.size(); ++row)
        sameNames = configurations.nameUtf8At(row) == m_configurations.nameUtf8At(row);
    if (!sameNames) {
        beginResetModel();
        m_configurations = configurations;
        endResetModel();
        return;
    }
    // The same configurations: a switch, or one file rewritten. Shared with
    // the state's list, so keeping it costs no copy.
    const ConfigurationList previous = std::exchange(m_configurations, configurations);
    for (qsizetype row = 0; row < m_configurations.size(); ++row) {
        if (!previous.sameAt(row, m_configurations, row)) {
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed);
        }
    }
}

QString ConfigurationListModel::nameAt(int row) const
{
    // A row outside the list, such as the -1 of an invalid index, gives a null string and does not
    // reach the list.
    return row >= 0 && row < m_configurations.size() ? m_configurations.nameAt(row) : QString();
}

int ConfigurationListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and a row has no children.
    return parent.isValid() ? 0 : int(m_configurations.size());
}

QVariant ConfigurationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_configurations.size())
        return {};
    // Strings are made for the row asked about only.
    const Configuration configuration = m_configurations.at(index.row());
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
