#pragma once

#include "Models/ConfigurationList.h"
#include "TarnwickUI/ProjectListModel.h"

#include <QAbstractListModel>
#include <QList>

// The popup's configurations as a list model, so that ten thousand of them
// cost rows only where they are painted. A switch changes the two rows whose
// configuration changed, in place; only a different list of names resets the
// model. Its rows are painted by the project rows' delegate, so it answers
// the same roles: the project under the name, the active mark.
class ConfigurationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsActiveRole = ProjectListModel::IsActiveRole,
        SecondaryTextRole = ProjectListModel::SecondaryTextRole,
        NameRole = Qt::UserRole + 100,
    };

    using QAbstractListModel::QAbstractListModel;

    void setConfigurations(const ConfigurationList &configurations);
    const ConfigurationList &configurations() const { return m_configurations; }
    QString nameAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ConfigurationList m_configurations;
};
