/*
 * Gives the view tests their common steps: filling the state with projects, showing a widget and
 * finding what it contains. Project lists go in as scripted gcloud output, and both loading
 * helpers return only after the state's task has finished, so tests can check results directly.
 */
#include "ViewFixtures.h"
#include "AwaitTask.h"

#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ProjectListModel.h"

#include <QListView>

#include <QCoroTask>
#include <QTest>

namespace ViewFixtures {

ProjectList numberedProjects(int count, const QString &prefix)
{
    ProjectList projects;
    for (int number = 1; number <= count; ++number)
        projects.append(
            {prefix + QString::number(number), QStringLiteral("Project %1").arg(number)});
    return projects;
}

void loadProjects(StateHarness &harness, const ProjectList &projects)
{
    // The answer must be scripted before the refresh that asks for it.
    harness.executor.answer(GCloudCommand::listProjects(),
                            ScriptedExecutor::success(projectListJson(projects)));
    awaitTask(harness.state.forceRefreshProjects());
    reload(harness);
}

void reload(StateHarness &harness)
{
    awaitTask(harness.state.reload());
}

void show(QWidget &widget)
{
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::sendPostedEvents();
}

void noSingleChild(const QObject &parent, const char *type, const QString &name, qsizetype found)
{
    qFatal("%s has %lld %s named \"%s\" (expected one)", parent.metaObject()->className(),
           static_cast<long long>(found), type, qPrintable(name));
}

ErrorBanner *shownBanner(const QWidget &view)
{
    ErrorBanner *shown = nullptr;
    // The search covers all descendants, so a banner nested deep in the view counts too.
    for (ErrorBanner *banner : view.findChildren<ErrorBanner *>()) {
        if (banner->isHidden())
            continue;
        if (shown)
            qFatal("%s shows more than one error banner", view.metaObject()->className());
        shown = banner;
    }
    return shown;
}

ProjectListModel *projectModel(const QListView *list)
{
    // Null when the list has no model or one of another type.
    return qobject_cast<ProjectListModel *>(list->model());
}

} // namespace ViewFixtures
