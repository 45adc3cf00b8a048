#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

extern char **environ;

// Whole runs of a program for the benchmarks, without a shell in between.
namespace BenchProcess {

struct Figures {
    double ms = 0;
    long peakKiB = 0;       // the program's own peak resident memory
    bool succeeded = false; // exited with status 0
};

enum class Errors { shown, discarded };

// Runs `command` to completion with CLOUDSDK_CONFIG set and its output
// discarded; its error output too when `errors` says so.
inline Figures run(const QStringList &command, const QString &configDir, Errors errors)
{
    qputenv("CLOUDSDK_CONFIG", configDir.toUtf8());
    std::vector<QByteArray> storage;
    for (const QString &part : command)
        storage.push_back(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : storage)
        argv.push_back(part.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errors == Errors::discarded)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", argv[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return {ms, usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

} // namespace BenchProcess
