#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The outcome of one run of the gcloud executable.
struct GCloudResult {
    int32_t exitCode = 0;
    // Named stdOut and stdErr: stdout and stderr are macros of the C library.
    QString stdOut;
    QString stdErr;
    // Standard output held bytes that are not UTF-8 (stdOut is then empty).
    bool stdOutIsInvalid = false;
    // Standard output as gcloud printed it, for a run that asked for bytes
    // (stdOut is then empty); empty otherwise.
    QByteArray stdOutBytes = {};

    bool isSuccess() const { return exitCode == 0; }
    bool operator==(const GCloudResult &) const = default;
};
