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
class SwitchGuard;

// The popup's project section: pinned projects (with a star), then "Recently
// Used", then "All Projects"; a filter field once there are more than five
// projects; a click switches; the star at a row's end, Ctrl+P or the context
// menu pins or unpins. A list saved
// at an earlier run is marked as such until gcloud has answered. The groups
// are as tall as their rows and scroll with the popup's column (one scroll
// bar, not one inside another); the arrow keys run through the rows of every
// group, and Tab leaves them for the sections below.
class ProjectSwitcherView : public QWidget {
    Q_OBJECT
public:
    // Switches pass through the guard, which may ask first.
    ProjectSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                        QWidget *parent = nullptr);

    // The filter field appears when there are more projects than this.
    static constexpr int filterThreshold = 5;

    // Puts the keyboard focus in the filter, when it is shown.
    bool focusFilter();

    // The row's context menu, with its one item "Pin" or "Unpin"; the caller
    // shows and owns it.
    QMenu *contextMenuFor(const QString &projectId);

signals:
    // The project list has grown long enough for the filter.
    void filterAppeared();

private:
    void projectsChanged();
    void regroup();
    void updateActiveProject();
    void updateEmptyText();
    void updateCachedNote();
    void showContextMenu(const QString &projectId, const QPoint &globalPosition);
    void togglePin(ProjectListView *from, const QString &projectId);
    // Moves the focus from a list (or the filter, list = null) to the next
    // group with rows in that direction.
    void moveFocus(ProjectListView *from, int direction);

    AuthStateManager &m_state;
    SwitchGuard &m_guard;
    QString m_searchText;
    // The projects' ids and names in lower case, refreshed with the list, so
    // a keystroke in the filter does not lower-case ten thousand names again.
    QStringList m_lowerIds;
    QStringList m_lowerNames;

    QWidget *m_searchRow;
    SearchField *m_searchField;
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
