// The state object's refreshes, against gcloud listing the same configurations.
//
//   bench_state [path-to-gcloud-stand-in]
//
// Builds configuration directories of 10 and 1,000 configurations the way
// gcloud lays them out, then prints the median time of
// - the bare read of gcloud's files (ContextLoader::load, as in bench_reader),
// - loadContext() as a file change triggers it, once with a change to publish
//   (the active configuration flips) and once with nothing changed,
// - reload() with a fresh project cache (files only) and with an expired one
//   (plus one run of the gcloud stand-in printing 100 projects, through the
//   real process runner),
// each beside `gcloud config configurations list` on the same directory.

#include "BenchDirectories.h"
#include "BenchReport.h"
#include "CLI/GCloudConfigReader.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using BenchDirectories::makeDirectory;
using BenchDirectories::writeFile;

QByteArray projectListJson(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("project-%1").arg(i);
        array.append(QJsonObject{
            {"projectId", id}, {"name", id}, {"projectNumber", QString::number(1000 + i)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// prepare() runs before each timed call, outside the timing; the first three
// calls warm the caches and are not counted.
template <typename Prepare, typename F> double medianMs(int runs, Prepare &&prepare, F &&f)
{
    std::vector<double> times;
    for (int i = -3; i < runs; ++i) {
        prepare(i);
        QElapsedTimer timer;
        timer.start();
        f();
        if (i >= 0)
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double gcloudListMs(const QString &gcloud, const QString &configDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CLOUDSDK_CONFIG", configDir);
    env.insert("CLOUDSDK_CORE_DISABLE_PROMPTS", "1");
    env.insert("CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK", "1");
    env.insert("CLOUDSDK_CORE_DISABLE_USAGE_REPORTING", "1");
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process.start(gcloud, {"config", "configurations", "list"});
        process.waitForFinished(600000);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

// The file watcher's notification, on demand: loadContext() is what the
// state object runs for each one.
class ManualWatcher : public FileWatching {
public:
    bool start() override { return true; }
    void stop() override {}
    void notify() { emit changed(FileChanges::all()); }
    // What the watcher says after a change of these files.
    void notify(const QSet<QString> &paths) { emit changed(FileChanges::of(paths)); }
};

// Lets the project cache expire between runs without waiting 300 seconds.
class SteppingClock : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void advance(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }

private:
    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

struct Row {
    const char *what;
    double ms;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString standIn = argc > 1
                                ? QString::fromLocal8Bit(argv[1])
                                : QFileInfo(QStringLiteral(__FILE__))
                                      .dir()
                                      .filePath(QStringLiteral("../tests/fixtures/fake-gcloud"));
    if (!QFileInfo(standIn).isExecutable())
        qFatal("no gcloud stand-in at %s", qPrintable(standIn));
    const QString gcloud = QStandardPaths::findExecutable("gcloud");
    qputenv("FAKE_GCLOUD_STDOUT", projectListJson(100));

    QTemporaryDir preferencesDir;
    Preferences preferences(preferencesDir.filePath("corvel.conf"));
    SettingsStore settings(preferences);
    FavoritesStore favorites(preferences);
    RecentStore recents(preferences);
    ServiceAccountStore serviceAccounts(preferences);
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(standIn));

    std::printf("The state object's refreshes (median of repeated runs; gcloud: "
                "`gcloud config configurations list`)\n");
    std::printf("%-16s %-40s %12s %14s %9s\n", "configurations", "operation", "corvel", "gcloud",
                "ratio");
    for (const int count : {10, 1000}) {
        QTemporaryDir dir;
        makeDirectory(dir.path(), count);
        const GCloudConfigReader reader(dir.path());
        ManualWatcher watcher;
        SteppingClock clock;
        AuthStateManager state(executor, reader, &watcher, favorites, recents, serviceAccounts,
                               settings, clock);
        state.setWatchScope(std::make_shared<GCloudDirectoryScope>(dir.path()));
        state.startWatching();
        QCoro::waitFor(state.reload()); // the first fetch, so the cache is fresh
        if (state.projects().size() != 100 || state.configurations().size() != count)
            qFatal("unexpected state after the first reload");
        // The freshly written files are not all in the kernel's caches yet.
        for (int i = 0; i < 20; ++i)
            ContextLoader::load(reader, state.projects());

        const int runs = count >= 1000 ? 21 : 101;
        const auto nothing = [](int) {};
        const auto flipActive = [&](int i) {
            writeFile(dir.path() + "/active_config", i % 2 ? "conf0" : "conf1");
        };
        const std::vector<Row> rows = {
            {"read of the files (ContextLoader)",
             medianMs(runs, nothing,
                      [&] {
                          if (ContextLoader::load(reader, state.projects()).error)
                              qFatal("read failed");
                      })},
            {"loadContext(), active config changed",
             medianMs(runs, flipActive, [&] { watcher.notify(); })},
            {"notification naming active_config",
             medianMs(runs, flipActive,
                      [&] { watcher.notify({dir.path() + QStringLiteral("/active_config")}); })},
            {"loadContext(), nothing changed", medianMs(runs, nothing, [&] { watcher.notify(); })},
            {"reload(), project cache fresh",
             medianMs(runs, nothing, [&] { QCoro::waitFor(state.reload()); })},
            {"reload(), cache expired (stand-in runs)",
             medianMs(
                 std::min(runs, 21), [&](int) { clock.advance(AuthStateManager::projectCacheTTL); },
                 [&] { QCoro::waitFor(state.reload()); })},
        };
        if (state.lastError())
            qFatal("%s", qPrintable(state.lastError()->errorDescription()));

        const double theirs = gcloud.isEmpty() ? 0 : gcloudListMs(gcloud, dir.path());
        for (const Row &row : rows) {
            if (gcloud.isEmpty())
                std::printf("%-16d %-40s %9.3f ms %14s\n", count, row.what, row.ms, "(no gcloud)");
            else
                std::printf("%-16d %-40s %9.3f ms %11.1f ms %8.0fx\n", count, row.what, row.ms,
                            theirs, theirs / row.ms);
        }
        // The figures the report asks for: loadContext() and reload() with a fresh project cache.
        for (const Row &row : {rows[1], rows[2], rows[5]}) {
            char figure[128], measured[128], ratio[128];
            BenchReport::row(
                BenchReport::format(figure, "%s, %d configurations", row.what, count),
                BenchReport::format(measured, "%.2f ms", row.ms),
                "beside gcloud config configurations list",
                gcloud.isEmpty()
                    ? "-"
                    : BenchReport::format(ratio, "%.0fx faster than gcloud", theirs / row.ms));
        }
    }
    std::printf("The stand-in is a shell script printing the list at once; the real "
                "`gcloud projects list` needs the network and takes seconds.\n");
    return 0;
}
