#include "ViewFixtures.h"
#include "AwaitTask.h"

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

} // namespace ViewFixtures
