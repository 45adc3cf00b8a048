// What the executor itself adds to one gcloud run: the path lookup on the
// fast path (a valid custom path), the hop to the lookup thread and back, the
// environment copy, launching and collecting. Compared with a bare QProcess
// of the same tiny program, awaited the same way through the event loop.
#include "BenchReport.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int runs = 300;
constexpr double targetMs = 2.0;
const QString program = QStringLiteral("/bin/true");

QCoro::Task<> executeOnce(ProcessExecutor &executor, QEventLoop &loop, bool &ok)
{
    const auto outcome = co_await executor.execute(GCloudCommand::version());
    ok = outcome.has_value() && outcome->isSuccess();
    loop.quit();
}

double executorRunMs(ProcessExecutor &executor)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    bool ok = false;
    auto task = executeOnce(executor, loop, ok);
    if (!task.isReady())
        loop.exec();
    if (!ok)
        qFatal("the executor's run of %s failed", qPrintable(program));
    return double(timer.nsecsElapsed()) / 1e6;
}

double bareRunMs()
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(program, {QStringLiteral("version"), QStringLiteral("--format=json")});
    loop.exec();
    if (process.exitCode() != 0)
        qFatal("the bare run of %s failed", qPrintable(program));
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / double(values.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(program));

    // Warm up both paths (thread creation, first exec of the program).
    for (int i = 0; i < 20; ++i) {
        executorRunMs(executor);
        bareRunMs();
    }
    // Interleaved, so drift of the machine affects both alike.
    QList<double> viaExecutor;
    QList<double> bare;
    for (int i = 0; i < runs; ++i) {
        viaExecutor << executorRunMs(executor);
        bare << bareRunMs();
    }

    const double overheadMedian = median(viaExecutor) - median(bare);
    const double overheadMean = mean(viaExecutor) - mean(bare);
    std::printf("executor overhead per run (%d runs of %s each)\n", runs, qPrintable(program));
    std::printf("  bare QProcess      median %.3f ms  mean %.3f ms\n", median(bare), mean(bare));
    std::printf("  ProcessExecutor    median %.3f ms  mean %.3f ms\n", median(viaExecutor),
                mean(viaExecutor));
    std::printf("  added by executor  median %.3f ms  mean %.3f ms  (target <= %.1f ms: %s)\n",
                overheadMedian, overheadMean, targetMs,
                overheadMedian <= targetMs ? "met" : "MISSED");
    std::printf("  ratio executor/bare (median) %.2f\n", median(viaExecutor) / median(bare));
    char measured[128], ratio[128];
    BenchReport::row(
        "executor cost per run, above a bare QProcess",
        BenchReport::format(measured, "%.3f ms", overheadMedian), "at most 2 ms",
        BenchReport::format(ratio, "%.2fx bare QProcess", median(viaExecutor) / median(bare)));
    return 0;
}
