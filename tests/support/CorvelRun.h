#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TempGCloudDir;

// One run of the built `corvel` executable, waited for to its end.
struct CorvelRun {
    int exitCode = -1;
    QByteArray stdOut;
    QString stdErr;
};

// Fails the whole test run when corvel does not finish within 10 seconds: a
// terminal command that hangs is the fault.
CorvelRun runCorvel(const QProcessEnvironment &environment, const QStringList &arguments);
// In the directory's environment (CLOUDSDK_CONFIG pointing at it).
CorvelRun runCorvel(const TempGCloudDir &dir, const QStringList &arguments);
