/*
 * Lays out files in a temporary gcloud directory and runs the installed gcloud against it. The
 * writers all go through write(), and gcloud() takes its child's settings from environment(), so
 * both sides work on the same directory.
 */
#include "TempGCloudDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TempGCloudDir::TempGCloudDir()
{
    m_dir.setAutoRemove(true);
}

void TempGCloudDir::write(const QString &relative, const QByteArray &content) const
{
    const QString target = filePath(relative);
    // Opening a QFile creates the file but not its parent directories, and `configurations/` does
    // not exist in a fresh directory.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // qFatal ends the whole test program, so no test goes on with a file missing from its setup.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write test file %s", qPrintable(target));
    file.write(content);
}

void TempGCloudDir::writeConfiguration(const QString &name, const QByteArray &ini) const
{
    write(QStringLiteral("configurations/config_") + name, ini);
}

void TempGCloudDir::writeActiveConfig(const QByteArray &name) const
{
    write(QStringLiteral("active_config"), name);
}

QString TempGCloudDir::gcloudPath()
{
    // The fixed path is preferred; PATH is searched only when nothing executable is there.
    if (QFileInfo(QStringLiteral("/usr/bin/gcloud")).isExecutable())
        return QStringLiteral("/usr/bin/gcloud");
    return QStandardPaths::findExecutable(QStringLiteral("gcloud"));
}

QProcessEnvironment TempGCloudDir::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert() replaces a value inherited from the user's environment, so this directory wins over
    // a CLOUDSDK_CONFIG that is already set.
    env.insert(QStringLiteral("CLOUDSDK_CONFIG"), path());
    // Keep gcloud quiet and offline-friendly: no prompts, no update checks, no metrics.
    env.insert(QStringLiteral("CLOUDSDK_CORE_DISABLE_PROMPTS"), QStringLiteral("1"));
    env.insert(QStringLiteral("CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK"),
               QStringLiteral("1"));
    env.insert(QStringLiteral("CLOUDSDK_CORE_DISABLE_USAGE_REPORTING"), QStringLiteral("1"));
    return env;
}

TempGCloudDir::Run TempGCloudDir::gcloud(const QStringList &arguments,
                                         std::chrono::milliseconds timeout) const
{
    Run run;
    const QString program = gcloudPath();
    // The untouched Run has exit code -1 and no text.
    if (program.isEmpty())
        return run;
    QProcess process;
    process.setProcessEnvironment(environment());
    // With the null device as input, a command that tries to read gets end of file at once and
    // does not wait for a user.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The second wait lets the killed process be reaped before `process` is destroyed. exitCode
    // keeps its initial -1 here.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished();
        run.stdErr = QStringLiteral("gcloud timed out");
        return run;
    }
    // exitCode() is meaningful only after a normal exit, so a crash is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.stdOut = QString::fromUtf8(process.readAllStandardOutput());
    run.stdErr = QString::fromUtf8(process.readAllStandardError());
    return run;
}
