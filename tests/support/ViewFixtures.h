#pragma once

#include "StateHarness.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

// Helpers for the views' tests: the state object loaded the way the popup
// sees it, and widgets shown offscreen.
namespace ViewFixtures {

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
