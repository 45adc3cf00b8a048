/*
 * Serves one group of projects to a list view and answers a change with no more than it needs: a
 * different list resets the model, a different active id announces just the rows concerned. data()
 * works out its answers from the stored list, the active id and the group's starred flag, so no
 * text is cached per row.
 */
#include "TarnwickUI/ProjectListModel.h"

ProjectListModel::ProjectListModel(bool starred, QObject *parent)
    : QAbstractListModel(parent), m_starred(starred)
{
}

void ProjectListModel::setProjects(const QList<Project> &projects)
{
    // An equal list causes no reset, so a view keeps its current row when a reload or a filter
    // step changes nothing in this group.
    if (projects == m_projects)
        return;
    beginResetModel();
    m_projects = projects;
    endResetModel();
}

void ProjectListModel::setActiveProjectId(const std::optional<QString> &projectId)
{
    if (projectId == m_activeProjectId)
        return;
    // The new id is stored before either signal goes out, since a view that answers dataChanged
    // asks data() again and must see the new state.
    const std::optional<QString> previous = std::exchange(m_activeProjectId, projectId);
    emitRowChanged(previous);
    emitRowChanged(m_activeProjectId);
}

void ProjectListModel::emitRowChanged(const std::optional<QString> &projectId)
{
    if (!projectId)
        return;
    // A linear scan: the active project changes rarely, the list on every keystroke.
    for (int row = 0; row < m_projects.size(); ++row) {
        if (m_projects.at(row).id == *projectId) {
            const QModelIndex changed = index(row);
            // These two roles are the ones data() derives from the active id.
            emit dataChanged(changed, changed, {IsActiveRole, Qt::AccessibleTextRole});
        }
    }
}

QString ProjectListModel::projectIdAt(int row) const
{
    return row >= 0 && row < m_projects.size() ? m_projects.at(row).id : QString();
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_projects.size())
        return {};
    const Project &project = m_projects.at(index.row());
    const bool active = m_activeProjectId && *m_activeProjectId == project.id;
    // The name says more to people; the id is what gcloud is given.
    const bool named = !project.name.isEmpty() && project.name != project.id;
    // A project with id "shop-1" and name "Shop" shows "Shop" over "shop-1"; with an empty name,
    // or the name "shop-1", it shows the id alone.
    switch (role) {
    case Qt::DisplayRole:
        return named ? project.name : project.id;
    case SecondaryTextRole:
        return named ? project.id : QString();
    case ProjectIdRole:
        return project.id;
    case Qt::ToolTipRole:
        return named ? project.name + QStringLiteral("\n") + project.id : project.id;
    case Qt::AccessibleTextRole: {
        const QString shown = named ? tr("%1, %2").arg(project.name, project.id) : project.id;
        return active ? tr("%1, active").arg(shown) : shown;
    }
    case Qt::AccessibleDescriptionRole:
        // The pin button is drawn, not a widget: its use is told with the row.
        return m_starred ? tr("Pinned. Ctrl+P unpins.") : tr("Ctrl+P pins.");
    case IsActiveRole:
        return active;
    case IsStarredRole:
        return m_starred;
    default:
        return {};
    }
}
