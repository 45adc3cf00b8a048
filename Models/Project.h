#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One Google Cloud project the account can see. isPinned and lastUsed are
// filled in by the state layer after parsing.
struct Project {
    QString id;
    QString name;
    std::optional<QString> projectNumber;
    bool isPinned = false;
    std::optional<QDateTime> lastUsed;

    bool operator==(const Project &) const = default;
};

// The id alone: projects that differ only in pinning hash alike.
size_t qHash(const Project &project, size_t seed = 0);
