// How fast a change below the watched directory becomes a notification, and
// what an idle watcher costs. Run: bench_filewatcher [--quick]
//   latency: a file written every 0.5 s (200 times; 20 with --quick) from
//            another thread; figure: write to the first notification after it.
//   idle:    a minute (10 s with --quick) without changes; figure: voluntary
//            context switches of the process, i.e. times it was woken up,
//            beside the same figure for an idle event loop without a watcher.
#include "BenchReport.h"
#include "Corvel/DependencyContainer.h"
#include "GCloudStateManager/FileWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr std::chrono::milliseconds debounceInterval = DependencyContainer::fileWatchDebounce;
constexpr double latencyTargetMs = 50;

void runEventLoop(std::chrono::milliseconds duration)
{
    QTimer::singleShot(duration, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

// Voluntary context switches of every thread of this process: each one is a
// time a thread went to sleep, i.e. was woken up later.
long long voluntarySwitches()
{
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

double percentile(std::vector<double> sorted, double fraction)
{
    const size_t index =
        std::min(sorted.size() - 1, size_t(fraction * double(sorted.size() - 1) + 0.5));
    return sorted[index];
}

void benchLatency(const QString &directory, int writes)
{
    FileWatcher watcher({directory}, debounceInterval);
    std::vector<SteadyClock::time_point> notified;
    QObject::connect(&watcher, &FileWatching::changed,
                     [&] { notified.push_back(SteadyClock::now()); });
    if (!watcher.start()) {
        std::printf("latency: the watcher did not start\n");
        return;
    }

    std::vector<SteadyClock::time_point> written(static_cast<size_t>(writes));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        const QString path = directory + QStringLiteral("/configurations/config_default");
        for (int i = 0; i < writes; ++i) {
            std::this_thread::sleep_for(500ms);
            written[size_t(i)] = SteadyClock::now();
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray("[core]\nproject = p") + QByteArray::number(i) + '\n');
        }
        done = true;
    });
    while (!done)
        runEventLoop(100ms);
    runEventLoop(500ms); // the last notification
    writer.join();
    watcher.stop();

    std::vector<double> latencies;
    int missed = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        const auto next = i + 1 < written.size() ? written[i + 1] : SteadyClock::time_point::max();
        const auto first =
            std::find_if(notified.begin(), notified.end(), [&](auto t) { return t >= written[i]; });
        if (first == notified.end() || *first >= next) {
            ++missed;
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(*first - written[i]).count());
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("latency: %d writes 0.5 s apart, %zu notifications, %d writes without one\n",
                writes, notified.size(), missed);
    if (latencies.empty())
        return;
    const double median = percentile(latencies, 0.5);
    const double p95 = percentile(latencies, 0.95);
    std::printf("  median %.2f ms   (target < %.0f ms: %s)\n", median, latencyTargetMs,
                median < latencyTargetMs ? "met" : "NOT met");
    std::printf("  p95    %.2f ms   (target < %.0f ms: %s)\n", p95, latencyTargetMs,
                p95 < latencyTargetMs ? "met" : "NOT met");
    std::printf("  max    %.2f ms\n", latencies.back());
    char measured[128];
    BenchReport::row("file write to notification, median of 200",
                     BenchReport::format(measured, "%.2f ms", median), "under 50 ms", "-");
    BenchReport::row("file write to notification, 95th percentile",
                     BenchReport::format(measured, "%.2f ms", p95), "under 50 ms", "-");
}

// Wake-ups while the event loop idles for `duration`, with or without a watcher.
long long idleWakeUps(const QString *directory, std::chrono::seconds duration)
{
    FileWatcher watcher({directory ? *directory : QString()}, debounceInterval);
    if (directory)
        watcher.start();
    runEventLoop(1s); // let start-up settle
    const long long before = voluntarySwitches();
    runEventLoop(duration);
    return voluntarySwitches() - before;
}

void benchIdle(const QString &directory, std::chrono::seconds duration)
{
    // The timer that ends each run wakes the process too: the run without a
    // watcher shows what belongs to the harness.
    const long long baseline = idleWakeUps(nullptr, 10s);
    const long long watching = idleWakeUps(&directory, duration);
    std::printf("idle: %lld s watching without changes: %lld wake-ups; 10 s without a watcher: "
                "%lld\n  (target: no wake-up caused by the watcher: %s)\n",
                (long long)duration.count(), watching, baseline,
                watching <= baseline ? "met" : "NOT met");
    char measured[128], ratio[128];
    BenchReport::row(
        "idle wake-ups while watching, per run",
        BenchReport::format(measured, "%lld in %lld s", watching, (long long)duration.count()),
        "none from the watcher", BenchReport::format(ratio, "%lld without a watcher", baseline));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    QTemporaryDir directory;
    QDir(directory.path()).mkpath(QStringLiteral("configurations"));
    QDir(directory.path()).mkpath(QStringLiteral("logs/2026.01.01"));

    benchLatency(directory.path(), quick ? 20 : 200);
    benchIdle(directory.path(), quick ? 10s : 60s);
    return 0;
}
