// Reading the whole local context from gcloud's files, against gcloud itself.
//
//   bench_reader [path-to-corvel [path-to-status_json_floor]]
//
// Builds configuration directories of 10, 100 and 1,000 configurations the way
// gcloud lays them out, then prints, for each: the median time of one full
// context read (active name, every configuration, ADC, credential database)
// and of `gcloud config list --format=json`; and `corvel status` as a whole
// process against the same gcloud process, with both peak memories; and
// `corvel status --json` at 10,000 configurations against the least a C
// program reading the same files does (status_json_floor), in paired runs.

#include "BenchDirectories.h"
#include "BenchProcess.h"
#include "BenchReport.h"
#include "CLI/GCloudConfigReader.h"
#include "GCloudStateManager/ContextLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using BenchDirectories::makeDirectory;
using BenchDirectories::writeFile;

// Sorts the measured times and returns the middle one, so with 21 runs it is index 10, an actual
// sample and not an average. There is no warm-up: the first call counts too, and the median keeps
// one slow run from showing. runs must be at least 1, because an empty vector has no middle
// element.
template <typename F> double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        // Nanoseconds divided by 1e6 keep the fraction. A read that takes 0.4 ms would come out as
        // 0 in whole milliseconds and spoil the ratios below.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Orders the runs by time alone and returns the middle run as a whole. Its peak memory therefore
// belongs to that same run and is not a median of its own. With 3 runs that is index 1.
BenchProcess::Figures medianProcess(int runs, const QStringList &command, const QString &configDir)
{
    std::vector<BenchProcess::Figures> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(BenchProcess::run(command, configDir, BenchProcess::Errors::discarded));
    std::sort(all.begin(), all.end(), [](auto a, auto b) { return a.ms < b.ms; });
    return all[all.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // An empty string stands for an argument that was not given; the isEmpty() checks further down
    // skip the parts that need it.
    const QString corvel = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString floor = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString gcloud = QStandardPaths::findExecutable("gcloud");
    std::printf("Reading the local context (median of repeated runs)\n");
    std::printf("%-16s %14s %16s %10s\n", "configurations", "corvel read", "gcloud config",
                "ratio");

    // Kept outside the loop because the growth ratio compares two passes of it.
    double time10 = 0;
    double time1000 = 0;
    // Two buffers, since one report row takes both texts at the same time.
    char measured[128], ratio[128];
    for (int count : {10, 100, 1000}) {
        // Declared inside the loop, so each count gets an empty directory and the previous one is
        // removed at the end of its pass.
        QTemporaryDir dir;
        makeDirectory(dir.path(), count);
        const GCloudConfigReader reader(dir.path());
        // Both run counts are odd, which gives the median a true middle. The size check sits
        // inside the timed call so that a read that came back short ends the program instead of
        // passing for a fast one.
        const double ours = medianMs(count >= 1000 ? 21 : 101, [&] {
            const LoadedContext loaded = ContextLoader::load(reader, {});
            if (loaded.error || loaded.configurations->size() != count)
                qFatal("unexpected read result");
        });
        if (count == 10)
            time10 = ours;
        if (count == 1000)
            time1000 = ours;
        // The times for the growth figure are stored before this point, so leaving the pass early
        // here still lets the growth be printed without gcloud.
        if (gcloud.isEmpty()) {
            std::printf("%-16d %11.3f ms %16s\n", count, ours, "(no gcloud)");
            continue;
        }
        const double theirs =
            medianProcess(3, {gcloud, "config", "list", "--format=json"}, dir.path()).ms;
        // The ratio is gcloud's time over corvel's: 600 ms against 0.5 ms prints as 1200x.
        std::printf("%-16d %11.3f ms %13.1f ms %9.0fx\n", count, ours, theirs, theirs / ours);
        if (count == 10)
            BenchReport::row("whole context read, 10 configurations",
                             BenchReport::format(measured, "%.3f ms", ours),
                             "1000x faster than gcloud config list",
                             BenchReport::format(ratio, "%.0fx faster than gcloud", theirs / ours));
        if (count == 1000)
            BenchReport::row("whole context read, 1,000 configurations",
                             BenchReport::format(measured, "%.2f ms", ours), "under 20 ms",
                             BenchReport::format(ratio, "%.0fx faster than gcloud", theirs / ours));
    }
    // For example, 0.4 ms at 10 configurations and 24 ms at 1,000 give 60.0x, which is less than
    // linear.
    std::printf("growth 10 -> 1,000 configurations: %.1fx the time for 100x the files "
                "(linear would be about 100x)\n",
                time1000 / time10);
    std::printf(
        "targets: 10 configurations at least 1000x faster than gcloud; 1,000 under 20 ms\n\n");
    BenchReport::row("growth of the read from 10 to 1,000 configurations",
                     BenchReport::format(measured, "%.0fx the time", time1000 / time10),
                     "linear (100x or less)", "-");

    // A skipped comparison is not a failure, so the exit status stays 0.
    if (corvel.isEmpty() || gcloud.isEmpty()) {
        std::printf("whole-process comparison skipped (pass the corvel binary; needs gcloud)\n");
        return 0;
    }
    QTemporaryDir dir;
    makeDirectory(dir.path(), 10);
    // The gcloud process gets 5 runs and corvel 21; both counts are odd.
    const BenchProcess::Figures status = medianProcess(21, {corvel, "status"}, dir.path());
    const BenchProcess::Figures statusJson =
        medianProcess(21, {corvel, "status", "--json"}, dir.path());
    const BenchProcess::Figures list =
        medianProcess(5, {gcloud, "config", "list", "--format=json"}, dir.path());
    std::printf("Whole process, 10 configurations (median)\n");
    std::printf("%-34s %9.1f ms  peak %6ld KiB\n", "corvel status", status.ms, status.peakKiB);
    std::printf("%-34s %9.1f ms  peak %6ld KiB\n", "corvel status --json", statusJson.ms,
                statusJson.peakKiB);
    std::printf("%-34s %9.1f ms  peak %6ld KiB\n", "gcloud config list --format=json", list.ms,
                list.peakKiB);
    std::printf("ratio gcloud / corvel status: %.0fx (target at least 50x)\n", list.ms / status.ms);
    BenchReport::row(
        "corvel status as a whole process",
        BenchReport::format(measured, "%.1f ms, peak %ld KiB", status.ms, status.peakKiB),
        "50x faster than gcloud config list",
        BenchReport::format(ratio, "%.0fx faster; gcloud peak %ld KiB", list.ms / status.ms,
                            list.peakKiB));

    if (floor.isEmpty())
        return 0;
    // Paired: each run of corvel beside one of the floor, so a busy machine
    // slows both alike.
    QTemporaryDir many;
    makeDirectory(many.path(), 10000);
    std::vector<BenchProcess::Figures> ours, floors;
    // 11 pairs, so the middle after sorting is index 5.
    for (int run = 0; run < 11; ++run) {
        ours.push_back(BenchProcess::run({corvel, "status", "--json"}, many.path(),
                                         BenchProcess::Errors::discarded));
        // The floor program is told the directory as its argument, while corvel above gets it
        // through the configDir parameter of run().
        floors.push_back(
            BenchProcess::run({floor, many.path()}, many.path(), BenchProcess::Errors::discarded));
    }
    // Takes the vector by value, so sorting leaves the caller's runs in the order they were made.
    const auto median = [](std::vector<BenchProcess::Figures> runs) {
        std::sort(runs.begin(), runs.end(), [](auto a, auto b) { return a.ms < b.ms; });
        return runs[runs.size() / 2];
    };
    // The medians are taken separately, so the final ratio compares two medians and is not the
    // median of the eleven pairwise ratios.
    const BenchProcess::Figures json = median(ours);
    const BenchProcess::Figures least = median(floors);
    // A third buffer, because this row formats its target as well as the measurement and the
    // ratio.
    char target[128];
    std::printf("\ncorvel status --json, 10,000 configurations (median of 11 paired runs)\n");
    std::printf("%-34s %9.1f ms  peak %6ld KiB\n", "corvel status --json", json.ms, json.peakKiB);
    std::printf("%-34s %9.1f ms  peak %6ld KiB\n", "the C reader (status_json_floor)", least.ms,
                least.peakKiB);
    BenchReport::row("corvel status --json, 10,000 configurations",
                     BenchReport::format(measured, "%.1f ms, peak %ld KiB", json.ms, json.peakKiB),
                     BenchReport::format(target,
                                         "within 1.5x of a C program reading the same "
                                         "files: %.1f ms",
                                         least.ms),
                     BenchReport::format(ratio, "%.2fx", json.ms / least.ms));
    return 0;
}
