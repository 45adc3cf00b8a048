/*
 * Shows the projects in three groups (pinned, recently used, the rest) and keeps them in step with
 * the state manager. A change of the projects, the recents or the filter text ends in regroup(),
 * which sorts the whole list anew and hands each group to its model; the models drop what has not
 * changed. Clicks go to the switch guard, pins to the state manager, whose signals bring the
 * result back. moveFocus() joins the filter and the lists into one run for the arrow keys. The
 * lower-case copies of ids and names must match the project list index by index, so
 * projectsChanged() rebuilds them before it regroups.
 */
#include "TarnwickUI/ProjectSwitcherView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/ConsoleLink.h"
#include "TarnwickUI/ProjectListModel.h"
#include "TarnwickUI/ProjectListView.h"
#include "TarnwickUI/ProjectRowDelegate.h"
#include "TarnwickUI/SearchField.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/Theme.h"

#include <QDesktopServices>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    Theme::style(label, Theme::TextStyle::caption, Theme::Weight::regular, Theme::Color::tertiary);
    label->setContentsMargins(8, 2, 0, 0);
    return label;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here. The
// search row must therefore be declared before the field, and the models before their lists, since
// each is passed to the other's constructor.
ProjectSwitcherView::ProjectSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                                         QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_guard(guard), m_searchRow(new QWidget(this)),
      m_searchField(new SearchField(tr("Filter projects..."), m_searchRow)),
      m_pinnedModel(new ProjectListModel(true, this)),
      m_recentModel(new ProjectListModel(false, this)),
      m_otherModel(new ProjectListModel(false, this)),
      m_pinnedList(new ProjectListView(m_pinnedModel, tr("Pinned projects"), this)),
      m_recentList(new ProjectListView(m_recentModel, tr("Recently used projects"), this)),
      m_otherList(new ProjectListView(m_otherModel, tr("All projects"), this)),
      m_recentCaption(caption(tr("Recently Used"), this)),
      m_allCaption(caption(tr("All Projects"), this)),
      m_emptyText(new QLabel(tr("No projects found"), this)), m_cachedNote(caption(QString(), this))
{
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_pinnedList->setObjectName(QStringLiteral("pinnedList"));
    m_recentList->setObjectName(QStringLiteral("recentList"));
    m_otherList->setObjectName(QStringLiteral("otherList"));
    m_recentCaption->setObjectName(QStringLiteral("recentCaption"));
    m_allCaption->setObjectName(QStringLiteral("allProjectsCaption"));
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new SectionHeader(tr("Projects"), QStringLiteral("folder"), this));
    m_cachedNote->setObjectName(QStringLiteral("cachedNote"));
    layout->addWidget(m_cachedNote);

    auto *searchLayout = new QVBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(4, 0, 4, 0);
    searchLayout->addWidget(m_searchField);
    layout->addWidget(m_searchRow);

    // The groups grow with their rows, and the popup's column scrolls them:
    // one scroll bar, however many projects there are.
    for (QWidget *part : std::initializer_list<QWidget *>{m_pinnedList, m_recentCaption,
                                                          m_recentList, m_allCaption, m_otherList})
        layout->addWidget(part);

    Theme::style(m_emptyText, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_emptyText->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_emptyText);

    for (ProjectListView *list : {m_pinnedList, m_recentList, m_otherList}) {
        // A click does not touch the state here: the guard receives the id and takes the switch
        // from there.
        connect(list, &ProjectListView::projectClicked, &m_guard, &SwitchGuard::switchProject);
        connect(list, &ProjectListView::contextMenuRequested, this,
                &ProjectSwitcherView::showContextMenu);
        // The list is captured so that the handler knows which group the request came from and
        // whether it held the focus.
        connect(list, &ProjectListView::pinToggleRequested, this,
                [this, list](const QString &projectId) { togglePin(list, projectId); });
        connect(list, &ProjectListView::leaveRequested, this,
                [this, list](int direction) { moveFocus(list, direction); });
    }
    connect(m_searchField, &SearchField::downPressed, this, [this] { moveFocus(nullptr, 1); });
    // The text is kept in lower-case form nowhere; regroup() converts it on each pass, while the
    // projects' own copies are reused from one keystroke to the next.
    connect(m_searchField, &SearchField::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        regroup();
    });
    connect(&m_state, &AuthStateManager::projectsChanged, this,
            &ProjectSwitcherView::projectsChanged);
    connect(&m_state, &AuthStateManager::currentContextChanged, this,
            &ProjectSwitcherView::updateActiveProject);
    connect(&m_state, &AuthStateManager::isLoadingChanged, this,
            &ProjectSwitcherView::updateEmptyText);
    connect(&m_state, &AuthStateManager::projectsCachedAtChanged, this,
            &ProjectSwitcherView::updateCachedNote);
    // New recents change the grouping but not the projects, so the lower-case copies stay valid
    // and regroup() is enough.
    connect(&m_state.recentStore(), &RecentStoring::recentsChanged, this,
            &ProjectSwitcherView::regroup);

    // The signals tell of later changes, so what the state already holds is read once by hand. The
    // empty text is covered by projectsChanged().
    projectsChanged();
    updateActiveProject();
    updateCachedNote();
}

void ProjectSwitcherView::updateCachedNote()
{
    const auto &cachedAt = m_state.projectsCachedAt();
    m_cachedNote->setVisible(cachedAt.has_value());
    if (cachedAt)
        m_cachedNote->setText(
            tr("Cached list from %1")
                .arg(QLocale().toString(cachedAt->toLocalTime(), QLocale::ShortFormat)));
}

void ProjectSwitcherView::projectsChanged()
{
    const QList<Project> &projects = m_state.projects();
    // Rebuilt before anything below can regroup: clearing the search field does so at once, and
    // regroup() reads these lists by project index.
    m_lowerIds.clear();
    m_lowerNames.clear();
    m_lowerIds.reserve(projects.size());
    m_lowerNames.reserve(projects.size());
    for (const Project &project : projects) {
        m_lowerIds.append(project.id.toLower());
        m_lowerNames.append(project.name.toLower());
    }

    // Strictly more than the threshold: a list of exactly that length shows no filter.
    const bool showFilter = projects.size() > filterThreshold;
    // A filter the user can no longer see or clear would hide projects for good.
    if (!showFilter && !m_searchField->text().isEmpty())
        m_searchField->setText(QString()); // regroups through textChanged
    // Read before the row is shown, so that the signal marks the change from hidden to shown and
    // not every reload. isHidden() looks at the row's own flag; isVisible() would also be false
    // while the popup is closed.
    const bool appears = showFilter && m_searchRow->isHidden();
    m_searchRow->setVisible(showFilter);
    // Sent after the row is shown, because focusFilter() refuses while it is hidden.
    if (appears)
        emit filterAppeared();
    // Needed even when clearing the filter has regrouped already, since in the usual case the text
    // did not change. A second pass over the same data resets no model.
    regroup();
    updateEmptyText();
}

void ProjectSwitcherView::regroup()
{
    const QList<Project> &projects = m_state.projects();
    const QStringList recentIds = m_state.recentStore().recentProjectIds();
    // Maps an id to its place among the recents, so that each project is looked up once instead of
    // searching the list. For a repeated id the first place counts: "b", "a", "b" gives b 0 and a
    // 1.
    QHash<QString, int> recentPosition;
    for (int position = 0; position < recentIds.size(); ++position) {
        if (!recentPosition.contains(recentIds.at(position)))
            recentPosition.insert(recentIds.at(position), position);
    }

    // Lower case, not trimmed: a trailing space must match a space.
    const QString query = m_searchText.toLower();
    QList<Project> pinned;
    QList<std::pair<int, Project>> recent;
    QList<Project> others;
    for (int index = 0; index < projects.size(); ++index) {
        // An id or a name containing the query is enough. An empty query lets everything through.
        if (!query.isEmpty() && !m_lowerIds.at(index).contains(query) &&
            !m_lowerNames.at(index).contains(query))
            continue;
        const Project &project = projects.at(index);
        // Pinned wins over recent, so a project that is both appears once, in the pinned group.
        // Pinned and other projects keep the order of the state's list.
        if (project.isPinned)
            pinned.append(project);
        else if (const int position = recentPosition.value(project.id, -1); position >= 0)
            recent.append({position, project});
        else
            others.append(project);
    }
    // The loop collects recents in the order of the project list; this puts them in order of use.
    // With projects a, b, c and recents "c", "a" it collects (1, a), (0, c) and ends with c, a,
    // while b goes to the others.
    std::stable_sort(recent.begin(), recent.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    QList<Project> recentProjects;
    recentProjects.reserve(recent.size());
    for (const auto &[position, project] : recent)
        recentProjects.append(project);

    // A group whose projects are the same as before is left alone by its model, so its current row
    // survives.
    m_pinnedModel->setProjects(pinned);
    m_recentModel->setProjects(recentProjects);
    m_otherModel->setProjects(others);
    m_recentCaption->setVisible(!recentProjects.isEmpty());
    // When the other projects are the only group shown, they need no caption to tell them apart.
    m_allCaption->setVisible(!others.isEmpty() && (!pinned.isEmpty() || !recentProjects.isEmpty()));
}

// Returns false when there is no filter to focus, so that the caller can choose another place.
bool ProjectSwitcherView::focusFilter()
{
    if (m_searchRow->isHidden())
        return false;
    m_searchField->focusText(Qt::PopupFocusReason);
    return true;
}

void ProjectSwitcherView::moveFocus(ProjectListView *from, int direction)
{
    const QList<ProjectListView *> lists{m_pinnedList, m_recentList, m_otherList};
    // Without a list to come from, the search starts at the top group, as for Down in the filter.
    // Otherwise it starts at the neighbour in the given direction.
    qsizetype index = from ? lists.indexOf(from) + direction : 0;
    for (; index >= 0 && index < lists.size(); index += direction) {
        ProjectListView *list = lists.at(index);
        const int rows = list->model()->rowCount();
        // Empty groups are hidden and cannot take the focus. Down from the pinned list with no
        // recents passes index 1 and lands on the first row of index 2.
        if (rows == 0)
            continue;
        // Set explicitly, because a list keeps its old current row when it loses the focus. Going
        // down enters at the first row, going up at the last.
        list->setCurrentIndex(list->model()->index(direction > 0 ? 0 : rows - 1, 0));
        list->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Up from the first row goes back to the filter.
    if (direction < 0 && !m_searchRow->isHidden())
        focusFilter();
}

void ProjectSwitcherView::togglePin(ProjectListView *from, const QString &projectId)
{
    // Asked before the toggle: if the row was the last of its group, the list is hidden on
    // regrouping and loses the focus.
    const bool hadFocus = from->hasFocus();
    m_state.togglePin(projectId);
    // A pin made with the mouse while the focus is elsewhere must not pull the focus into the
    // lists.
    if (!hadFocus)
        return;
    // The row moves to another group; the keyboard goes with it, so that a
    // second Ctrl+P undoes the first.
    for (ProjectListView *list : {m_pinnedList, m_recentList, m_otherList}) {
        // The cast relies on the constructor, which gives these lists nothing but a
        // ProjectListModel.
        const auto *model = static_cast<ProjectListModel *>(list->model());
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->projectIdAt(row) == projectId) {
                // The focus comes first, because the list scrolls to a new current row only while
                // it has the focus.
                list->setFocus(Qt::OtherFocusReason);
                list->setCurrentIndex(model->index(row));
                return;
            }
        }
    }
}

void ProjectSwitcherView::updateActiveProject()
{
    const auto &active = m_state.currentContext().activeProject;
    // Without an active project the models get no id, which clears the mark. All three are told,
    // since regrouping can move the project from one to another; a model without that row has
    // nothing to repaint.
    const std::optional<QString> activeId = active ? std::optional(active->id) : std::nullopt;
    for (ProjectListModel *model : {m_pinnedModel, m_recentModel, m_otherModel})
        model->setActiveProjectId(activeId);
}

void ProjectSwitcherView::updateEmptyText()
{
    // While a load is running an empty list is not yet an answer, so the text waits. Both the
    // projects and the loading signal lead here, as either may come last.
    m_emptyText->setVisible(m_state.projects().isEmpty() && !m_state.isLoading());
}

QMenu *ProjectSwitcherView::contextMenuFor(const QString &projectId)
{
    const QList<Project> &projects = m_state.projects();
    const auto project =
        std::find_if(projects.begin(), projects.end(),
                     [&](const Project &candidate) { return candidate.id == projectId; });
    // An id that is no longer in the list counts as not pinned.
    const bool pinned = project != projects.end() && project->isPinned;

    auto *menu = new QMenu(this);
    Theme::applyAppearance(menu);
    QAction *action = menu->addAction(pinned ? tr("Unpin") : tr("Pin"));
    // The menu names the key that pins without it.
    action->setShortcut(QKeySequence(ProjectListView::pinShortcut));
    action->setShortcutVisibleInContextMenu(true);
    // The id is captured by value: the menu stays open after this function returns, and the
    // project list may be replaced meanwhile.
    connect(action, &QAction::triggered, this, [this, projectId] { m_state.togglePin(projectId); });
    // The project as the account gcloud uses, without switching to it.
    if (const auto url =
            ConsoleLink::forContext(m_state.currentContext(), std::nullopt, projectId)) {
        QAction *console = menu->addAction(tr("Open in Console"));
        console->setObjectName(QStringLiteral("openInConsoleAction"));
        const QUrl address = *url;
        connect(console, &QAction::triggered, this,
                [address] { QDesktopServices::openUrl(address); });
    }
    return menu;
}

void ProjectSwitcherView::showContextMenu(const QString &projectId, const QPoint &globalPosition)
{
    QMenu *menu = contextMenuFor(projectId);
    // The view is the menu's parent, so without this each menu would stay in memory until the view
    // goes. popup() returns at once, which rules out deleting the menu here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}
