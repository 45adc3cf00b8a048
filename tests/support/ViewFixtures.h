#pragma once

#include "StateHarness.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class ErrorBanner;
class ProjectListModel;
class QListView;

// Helpers for the views' tests: the state object loaded the way the popup
// sees it, widgets shown offscreen, and the widgets inside a view reached by
// the object names the views give them.
namespace ViewFixtures {

[[noreturn]] void noSingleChild(const QObject &parent, const char *type, const QString &name,
                                qsizetype found);

// The one descendant of `parent` of type T named `name`. Aborts the suite,
// saying what was looked for, when there is none or more than one, so a
// renamed widget fails with a clear message instead of a crash.
template <typename T> T *child(const QObject &parent, const QString &name)
{
    const QList<T *> found = parent.findChildren<T *>(name);
    if (found.size() != 1)
        noSingleChild(parent, T::staticMetaObject.className(), name, found.size());
    return found.first();
}
template <typename T> T *child(const QObject *parent, const QString &name)
{
    return child<T>(*parent, name);
}

// The error banner the view shows, or null. A dismissed banner is hidden at
// once and deleted later, so hidden ones do not count.
ErrorBanner *shownBanner(const QWidget &view);

// The model of one of the project switcher's lists.
ProjectListModel *projectModel(const QListView *list);

using ProjectList = QList<std::pair<QString, QString>>;

// count projects "<prefix>1" ... named "Project 1" ...
ProjectList numberedProjects(int count, const QString &prefix = QStringLiteral("project-"));

// Scripts `gcloud projects list` with these projects and fetches them afresh
// (whatever the cache says), then re-reads the files.
void loadProjects(StateHarness &harness, const ProjectList &projects);
// Re-reads the files (as after a switch) without fetching projects.
void reload(StateHarness &harness);

// Shows the widget offscreen and waits until it has been laid out.
void show(QWidget &widget);

} // namespace ViewFixtures
