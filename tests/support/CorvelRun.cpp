/*
 * Starts the program named by CORVEL_BINARY in a given environment, waits for it and hands back
 * its exit code and both output streams.
 */
#include "CorvelRun.h"

#include "TempGCloudDir.h"

#include <QProcess>

CorvelRun runCorvel(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(CORVEL_BINARY), arguments);
    // Also false when the program could not be started at all.
    if (!process.waitForFinished(10000))
        qFatal("corvel did not finish");
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

CorvelRun runCorvel(const TempGCloudDir &dir, const QStringList &arguments)
{
    return runCorvel(dir.environment(), arguments);
}
