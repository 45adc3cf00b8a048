#pragma once

#include "FakeConfigReader.h"
#include "FakeFileWatcher.h"
#include "FakeStores.h"
#include "ManualClock.h"
#include "ScriptedExecutor.h"

#include "GCloudStateManager/AuthStateManager.h"

#include <QTest>

#include <utility>

// An AuthStateManager on fakes only: a scripted gcloud, an in-memory
// configuration directory, a watcher and clock the test drives, and the four
// in-memory stores and project cache. Fill `reader` and script `executor` before the first
// reload(); every collaborator is a public member for the test to inspect.
struct StateHarness {
    StateHarness()
    {
        state.setProjectCache(&projectCache);
        state.setWatchScope(scope);
    }

    // What a change of one of `reader`'s files would make the watcher say.
    FileChanges changeOf(const QString &relativePath) const
    {
        return FileChanges::of({reader.directory + u'/' + relativePath});
    }

    // A scripted run still under way when the test ends would resume into the
    // destroyed harness: let every run finish first (they all end by themselves).
    ~StateHarness()
    {
        (void)QTest::qWaitFor([this] { return executor.running == 0; }, 10000);
    }

    ScriptedExecutor executor;
    FakeConfigReader reader;
    FakeFileWatcher watcher;
    InMemoryFavoritesStore favorites;
    InMemoryRecentStore recents;
    InMemoryServiceAccountStore serviceAccounts;
    InMemorySettingsStore settings;
    ManualClock clock;
    InMemoryProjectCache projectCache;
    std::shared_ptr<const GCloudDirectoryScope> scope =
        std::make_shared<GCloudDirectoryScope>(reader.directory);
    AuthStateManager state{executor, reader,          &watcher, favorites,
                           recents,  serviceAccounts, settings, clock};
};

// What `gcloud projects list --format=json` prints for these (id, name) pairs.
QString projectListJson(const QList<std::pair<QString, QString>> &projects);
// What `gcloud iam service-accounts list --format=json` prints for these
// (e-mail, display name) pairs.
QString serviceAccountListJson(const QList<std::pair<QString, QString>> &accounts);
