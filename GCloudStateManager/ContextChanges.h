#pragma once

#include <QSet>
#include <QString>

// What of gcloud's files a refresh has to read again, after a change
// notification named the files that changed.
struct ContextChanges {
    // Everything: the watcher lost track, or a file that feeds every
    // configuration changed.
    bool everything = false;
    bool activeConfigName = false;
    // Configurations whose file was written, created or removed.
    QSet<QString> configurations;
    bool accounts = false;
    bool adc = false;

    static ContextChanges all()
    {
        ContextChanges changes;
        changes.everything = true;
        return changes;
    }

    bool isEmpty() const
    {
        return !everything && !activeConfigName && configurations.isEmpty() && !accounts && !adc;
    }
    bool operator==(const ContextChanges &) const = default;
};
