#pragma once

#include "GCloudStateManager/Debouncer.h"
#include "GCloudStateManager/FileWatching.h"
#include "GCloudStateManager/WatchScope.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

// Watches directories recursively with inotify and emits changed() for each
// batch of changes below them (one read of the inotify descriptor, made 2 ms
// after the descriptor became readable), through the Debouncer's rate limit;
// a notification names every path that changed since the last one. Only
// changes count: reading a file, opening it for writing and closing it
// without a write, or re-applying the permissions it has cause none.
//
// A WatchScope narrows what is seen: which subdirectories the watch enters
// and which paths count. Without one, everything below the directories does.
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
                std::shared_ptr<const WatchScope> scope = nullptr, QObject *parent = nullptr);
    ~FileWatcher() override;

    // False only when inotify cannot be set up. A second start() stops the
    // running watch first, so there is never more than one.
    bool start() override;
    void stop() override;

    bool isWatching() const { return m_fd >= 0; }
    // The directories inotify watches right now, sorted (for diagnostics).
    QStringList watchedDirectories() const;

    // What a chmod or chown can change that decides whether a file is readable.
    struct Attributes {
        uint mode = 0;
        uint owner = 0;
        uint group = 0;
        bool operator==(const Attributes &) const = default;
    };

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
    bool watchPath(const QString &path, Watches &watches);
    // Returns whether `root` itself could be watched.
    bool watchTree(const QString &root, Watches &watches);
    bool counts(const QString &path) const { return !m_scope || m_scope->counts(path); }
    bool enters(const QString &directory) const
    {
        return !m_scope || m_scope->entersDirectory(directory);
    }
    // Notes the attributes of a counted path; returns whether they differ
    // from what was noted before (or nothing was).
    bool noteAttributes(const QString &path);
    void setAttributes(const QString &path, const Attributes &attributes);
    void notifyPending();
    void stillOpenAfterWrites();

    const QStringList m_paths;
    const std::shared_ptr<const WatchScope> m_scope;
    Debouncer m_debouncer;
    QSocketNotifier m_notifier;
    QTimer m_batchWindow;
    QTimer m_openWrites;
    int m_fd = -1;
    Watches m_watches;
    QList<bool> m_present; // per path, as of the last reconcile()
    // Files written to since they were last closed: their close counts (or
    // m_openWrites, when they stay open).
    QSet<QString> m_written;
    QSet<QString> m_writtenLately; // since m_openWrites last ran
    // The attributes noted for each counted path: the files of one kind
    // (regular files, directories) mostly share one set, gcloud writing them
    // all alike, kept once per kind (the first one noted); only paths whose
    // attributes differ from it are listed, so thousands of configurations
    // cost nothing here. A path not listed has the usual attributes.
    QHash<uint, Attributes> m_usualAttributes;
    QHash<QString, Attributes> m_unusualAttributes;
    // What changed since the last notification.
    FileChanges m_pending;
};
