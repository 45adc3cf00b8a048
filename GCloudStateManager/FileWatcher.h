#pragma once

#include "GCloudStateManager/Debouncer.h"
#include "GCloudStateManager/FileWatching.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <chrono>

// Watches directories recursively with inotify and emits changed() for each
// batch of changes below them (one read of the inotify descriptor, made 2 ms
// after the descriptor became readable), through the Debouncer's rate limit. Only changes count:
// reading files, as the state object does after every notification, causes none.
//
// A watched directory that does not exist yet, or is deleted later, is
// waited for by watching its nearest existing parent; once it is there again
// it is watched again, with a notification for its appearance. Subdirectories
// are watched as they appear. Symbolic links below a watched directory are
// not followed, so no link can lead the watch in a circle.
//
// Everything runs on the thread that owns the watcher (the main thread): the
// descriptor is read from a QSocketNotifier, so an idle watcher never wakes
// the process.
class FileWatcher : public FileWatching {
    Q_OBJECT
public:
    FileWatcher(QStringList paths, std::chrono::milliseconds debounceInterval,
                QObject *parent = nullptr);
    ~FileWatcher() override;

    // False only when inotify cannot be set up. A second start() stops the
    // running watch first, so there is never more than one.
    bool start() override;
    void stop() override;

    bool isWatching() const { return m_fd >= 0; }
    // The directories inotify watches right now, sorted (for diagnostics).
    QStringList watchedDirectories() const;

private:
    struct Watch {
        QString path;
        // Inside a watched path: every event counts as a change.
        bool inTree = false;
        // Entry names on the way to a watched path that does not exist yet.
        QSet<QString> awaited;
    };
    using Watches = QHash<int, Watch>;

    // The descriptor became readable: collect for a moment, then read.
    void eventsPending();
    void readEvents();
    // Puts the watches in line with what exists now and returns whether a
    // watched path appeared or vanished since the last time.
    bool reconcile();
    // Watches `path` with its subdirectories, or else its nearest existing
    // parent; returns whether `path` exists.
    bool watchPath(const QString &path, Watches &watches) const;
    // Returns whether `root` itself could be watched.
    bool watchTree(const QString &root, Watches &watches) const;

    const QStringList m_paths;
    Debouncer m_debouncer;
    QSocketNotifier m_notifier;
    QTimer m_batchWindow;
    int m_fd = -1;
    Watches m_watches;
    QList<bool> m_present; // per path, as of the last reconcile()
};
