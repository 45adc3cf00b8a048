#pragma once

#include "Models/Project.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

// One group of the project switcher (pinned, recent or the others) as a list
// model, so that ten thousand projects cost rows only where they are painted.
// Changing the active project repaints two rows; only a different list of
// projects resets the model.
class ProjectListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ProjectIdRole = Qt::UserRole + 1,
        IsActiveRole,
        IsStarredRole,
        // The id under the name, when the project has a name of its own.
        SecondaryTextRole,
    };

    // starred: every row of this group shows the pin star.
    explicit ProjectListModel(bool starred, QObject *parent = nullptr);

    void setProjects(const QList<Project> &projects);
    const QList<Project> &projects() const { return m_projects; }
    void setActiveProjectId(const std::optional<QString> &projectId);

    bool isStarred() const { return m_starred; }
    QString projectIdAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void emitRowChanged(const std::optional<QString> &projectId);

    bool m_starred;
    QList<Project> m_projects;
    std::optional<QString> m_activeProjectId;
};
