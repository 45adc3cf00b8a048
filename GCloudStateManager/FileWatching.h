#pragma once

#include "GCloudStateManager/FileChanges.h"

#include <QObject>

// Change notifications for gcloud's configuration directory. A notification
// says what changed below the directory, as far as the watcher can tell.
class FileWatching : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching. Returns false when watching could not be started; no
    // notification will then come.
    virtual bool start() = 0;
    // Stops watching and releases the event source. Harmless when not watching.
    virtual void stop() = 0;

signals:
    void changed(const FileChanges &changes);
};
