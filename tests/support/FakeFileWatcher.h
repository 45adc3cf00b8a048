#pragma once

#include "GCloudStateManager/FileWatching.h"

// A FileWatching that changes only when a test says so. notifyChange() emits
// changed() whether or not the watcher was started, so a test can show that
// a consumer which stopped listening really ignores it.
class FakeFileWatcher : public FileWatching {
public:
    using FileWatching::FileWatching;

    // What the next start() answers.
    bool startSucceeds = true;

    bool start() override;
    void stop() override;

    // A notification that does not say what changed, as after lost events.
    void notifyChange() { emit changed(FileChanges::all()); }
    void notifyChange(const FileChanges &changes) { emit changed(changes); }

    bool isRunning() const { return m_running; }
    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }

private:
    bool m_running = false;
    int m_starts = 0;
    int m_stops = 0;
};
