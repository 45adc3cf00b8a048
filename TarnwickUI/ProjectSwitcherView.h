#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class AuthStateManager;
class ProjectListModel;
class ProjectListView;
class QLabel;
class QMenu;
class SearchField;

// The popup's project section: pinned projects (with a star), then "Recently
// Used", then "All Projects"; a filter field once there are more than five
// projects; a click switches, the context menu pins or unpins. A list saved
// at an earlier run is marked as such until gcloud has answered.
class ProjectSwitcherView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectSwitcherView(AuthStateManager &stateManager, QWidget *parent = nullptr);

    // The filter field appears when there are more projects than this.
    static constexpr int filterThreshold = 5;

    // The row's context menu, with its one item "Pin" or "Unpin"; the caller
    // shows and owns it.
    QMenu *contextMenuFor(const QString &projectId);

private:
    void projectsChanged();
    void regroup();
    void updateActiveProject();
    void updateEmptyText();
    void updateCachedNote();
    void showContextMenu(const QString &projectId, const QPoint &globalPosition);

    AuthStateManager &m_state;
    QString m_searchText;
    // The projects' ids and names in lower case, refreshed with the list, so
    // a keystroke in the filter does not lower-case ten thousand names again.
    QStringList m_lowerIds;
    QStringList m_lowerNames;

    SearchField *m_searchField;
    QWidget *m_searchRow;
    ProjectListModel *m_pinnedModel;
    ProjectListModel *m_recentModel;
    ProjectListModel *m_otherModel;
    ProjectListView *m_pinnedList;
    ProjectListView *m_recentList;
    ProjectListView *m_otherList;
    QLabel *m_recentCaption;
    QLabel *m_allCaption;
    QLabel *m_emptyText;
    // Says that the list shown is the one saved at an earlier run.
    QLabel *m_cachedNote;
};
