// The shell prompt: what Corvel's segment costs per prompt in a running bash
// and zsh, beside the other ways a prompt learns the gcloud project, and
// `corvel status` as a whole process as the configurations grow.
//
//   bench_prompt CORVEL FILE_READER QT_CORE_FLOOR [--quick]
//
// Each way runs as a function in one shell process, called once to warm up
// and then 200 times, each call timed with the shell's $EPOCHREALTIME; the
// figures are the median and 95th percentile of those calls:
//   - Corvel's segment (the hook `corvel init` runs before each prompt) when nothing
//     changed (a few [[ -nt ]] tests), and when the active configuration's
//     file was rewritten before each prompt (it runs `corvel status` again);
//   - a segment of shell builtins alone that reads the two files itself;
//   - a segment that forks a C program which only opens and reads them;
//   - a read+sed one-liner;
//   - `gcloud config get project` (20 prompts: it takes about a second).

#include "BenchDirectories.h"
#include "BenchProcess.h"
#include "BenchReport.h"
#include "Commands/InitCommand.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Shell text that zsh and bash both run, added after the sourced integration, so its last line can
// call either the hook or a bench function. Each bench function leaves its result in the global
// seg. The run function reads the whole file with read -d '', which keeps the trailing newline a
// command substitution would strip. In change mode it writes that same content back before taking
// t0, so the file gets a new modification time while the write itself stays out of the measured
// time. Output is one line of two clock readings per call, and an empty result is reported on
// stderr.
const char *segments = R"SHELL(
d=$CLOUDSDK_CONFIG
active=$d/configurations/config_conf0
bench_builtins() {
    local name=default line project=
    [[ -r $d/active_config ]] && read -r name <"$d/active_config"
    while IFS= read -r line; do
        [[ $line == 'project = '* ]] && project=${line#project = }
    done <"$d/configurations/config_$name"
    seg="$name:$project"
}
bench_reader() { seg=$("$BENCH_READER" "$d"); }
bench_sed() { seg=$(sed -n 's/^project = //p' "$d/configurations/config_$(<"$d/active_config")"); }
bench_gcloud() { seg=$(gcloud config get project 2>/dev/null); }
run() {
    local i t0 t1 content
    IFS= read -r -d '' content <"$active"
    $1
    for ((i = 0; i < $2; i++)); do
        [[ $3 == change ]] && printf '%s' "$content" >"$active"
        t0=$EPOCHREALTIME
        $1
        t1=$EPOCHREALTIME
        printf '%s %s\n' "$t0" "$t1"
    done
    [[ -n ${seg:-$CORVEL_PROMPT} ]] || echo "empty segment from $1" >&2
}
run "$BENCH_FUNCTION" "$BENCH_COUNT" "$BENCH_MODE"
)SHELL";

// Both values stay 0 when nothing was measured, so they must not be used as divisors then.
struct Figures {
    double medianMs = 0;
    double p95Ms = 0;
};

// Takes its vector by value, so the sort leaves the caller's order alone.
Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    // Without this return, size() - 1 would wrap around and the indexing below would read past the
    // end.
    if (times.empty())
        return {};
    // Picks sorted entries without interpolating: 200 times give indices 100 and 190, 50 give 25
    // and 47. With 20 or 5 times the second index is 19 or 4, which is the slowest call.
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
}

// Runs one way in one shell; the per-call times in milliseconds.
std::vector<double> timeInShell(const QString &shell, const QString &directory,
                                const QString &initScript, const QString &reader,
                                const char *function, int count, const char *mode)
{
    // Declared before the process, so the script stays on disk until the shell is done with it.
    QTemporaryDir work;
    QFile script(work.filePath("bench." + shell));
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write the shell script");
    // zsh has $EPOCHREALTIME only once this module is loaded, whereas bash has it built in. It has
    // to come before the segments, which start timing as soon as they are read.
    if (shell == u"zsh")
        script.write("zmodload zsh/datetime\n");
    script.write("source '" + initScript.toUtf8() + "'\n");
    script.write(segments);
    // Closing flushes the text to disk before the shell opens the file.
    script.close();

    // This is a copy of the benchmark's present environment, so the XDG_RUNTIME_DIR that main sets
    // reaches the shell as well.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CLOUDSDK_CONFIG", directory);
    environment.insert("BENCH_READER", reader);
    environment.insert("BENCH_FUNCTION", QString::fromLatin1(function));
    environment.insert("BENCH_COUNT", QString::number(count));
    environment.insert("BENCH_MODE", QString::fromLatin1(mode));
    // A format set in the user's own session would otherwise reach the segment and change what is
    // measured.
    environment.remove("CORVEL_PROMPT_FORMAT");
    QProcess process;
    process.setProcessEnvironment(environment);
    // The flags keep the user's startup files out, since their hooks and settings would differ
    // from machine to machine.
    process.start(QStandardPaths::findExecutable(shell),
                  shell == u"zsh" ? QStringList{"-f", script.fileName()}
                                  : QStringList{"--norc", "--noprofile", script.fileName()});
    // The ten minutes cover all calls of one way together. QProcess buffers both output channels
    // while waiting, so they can be read afterwards.
    if (!process.waitForFinished(600000))
        qFatal("%s did not finish", qPrintable(shell));
    // Messages are passed on without stopping the benchmark; the segments' own "empty segment"
    // warning arrives this way.
    const QByteArray problems = process.readAllStandardError();
    if (!problems.isEmpty())
        std::fprintf(stderr, "%s %s: %s", qPrintable(shell), function, problems.constData());
    std::vector<double> times;
    // The readings are seconds with a fraction: 1700000000.000100 and 1700000000.000350 differ by
    // 0.00025 s, which becomes about 0.25 ms.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> pair = line.split(' ');
        // The piece after the last newline is empty and splits into a single part, so it is
        // skipped here.
        if (pair.size() == 2)
            times.push_back((pair[1].toDouble() - pair[0].toDouble()) * 1000.0);
    }
    return times;
}

// One whole `corvel status`, its output discarded.
double spawnMs(const QString &program, const QStringList &arguments, const QString &directory)
{
    const BenchProcess::Figures run =
        BenchProcess::run(QStringList{program} + arguments, directory, BenchProcess::Errors::shown);
    // A failed run ends the benchmark, because the time of a process that stopped early would pull
    // the median down.
    if (!run.succeeded)
        qFatal("%s failed", qPrintable(program));
    return run.ms;
}

// Runs the processes one after another, so they do not compete with each other. With an odd count,
// such as 51 or 21, the median is the true middle value.
double medianSpawnMs(int runs, const QString &program, const QStringList &arguments,
                     const QString &directory)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(spawnMs(program, arguments, directory));
    return figures(times).medianMs;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_prompt CORVEL FILE_READER QT_CORE_FLOOR [--quick]\n");
        return 2;
    }
    const QString corvel = QFile::decodeName(argv[1]);
    const QString reader = QFile::decodeName(argv[2]);
    const QString floor = QFile::decodeName(argv[3]);
    // The flag is recognised only as the fourth argument, after the three paths.
    const bool quick = argc > 4 && qstrcmp(argv[4], "--quick") == 0;
    const int prompts = quick ? 50 : 200;
    const int gcloudPrompts = quick ? 5 : 20;
    const bool haveGCloud = !QStandardPaths::findExecutable("gcloud").isEmpty();

    QTemporaryDir world;
    const QString directory = world.filePath("gcloud");
    BenchDirectories::makeDirectory(directory, 10);
    const QString runtime = world.filePath("runtime");
    QDir().mkpath(runtime);
    // The XDG specification asks for a runtime directory that only its owner can use, and mkpath
    // alone leaves the mode to the umask.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before the first child starts, since children inherit it. It keeps the benchmark's
    // runtime files apart from those of the user's session.
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    // The segment reads again what changed within its margin before a read.
    QThread::msleep(200);

    // One buffer per column: a single row call formats up to three texts as its arguments, so two
    // of them sharing a buffer would overwrite each other.
    char measured[128], ratio[128], figure[128];
    std::printf("Per-prompt cost, %d prompts, 10 configurations (median / 95th percentile)\n",
                prompts);
    for (const QString shell : {"zsh", "bash"}) {
        if (QStandardPaths::findExecutable(shell).isEmpty()) {
            std::printf("%s: not installed\n", qPrintable(shell));
            continue;
        }
        const QString initScript = world.filePath("init." + shell);
        QFile init(initScript);
        if (!init.open(QIODevice::WriteOnly))
            qFatal("cannot write the integration");
        // The integration is generated in this process, from the binary under test and a path
        // below the private runtime directory.
        init.write(InitCommand::script(shell, corvel, runtime + "/corvel-prompt")->toUtf8());
        init.close();
        // Every call starts a new shell, so no way inherits variables or cached state from the one
        // before it.
        const auto measure = [&](const char *function, int count, const char *mode) {
            return figures(
                timeInShell(shell, directory, initScript, reader, function, count, mode));
        };
        const Figures unchanged = measure("__corvel_prompt_update", prompts, "same");
        // The same hook as above; only the rewriting before each call differs.
        const Figures changed = measure("__corvel_prompt_update", prompts, "change");
        const Figures builtins = measure("bench_builtins", prompts, "same");
        const Figures forked = measure("bench_reader", prompts, "same");
        const Figures sed = measure("bench_sed", prompts, "same");
        // Without gcloud these figures are zeros, so each later use is guarded by haveGCloud.
        const Figures gcloud =
            haveGCloud ? measure("bench_gcloud", gcloudPrompts, "same") : Figures{};

        const char *name = qPrintable(shell);
        std::printf("%s\n", name);
        const auto line = [](const char *what, Figures f) {
            std::printf("  %-52s %9.4f ms %9.4f ms\n", what, f.medianMs, f.p95Ms);
        };
        line("Corvel segment, nothing changed", unchanged);
        line("Corvel segment, active configuration rewritten", changed);
        line("shell builtins reading the two files", builtins);
        line("forking a C program that reads the two files", forked);
        line("read+sed one-liner", sed);
        if (haveGCloud)
            line("gcloud config get project", gcloud);
        // The two ratios run in opposite directions. With 0.02 ms unchanged, 0.01 ms for the
        // builtins and 1 ms for the reader, this prints 2.0x, where lower is better, and 50x,
        // where higher is better.
        std::printf("  unchanged: %.1fx the builtins (goal at most 3x), %.0fx cheaper than the "
                    "forking reader (goal at least 20x)\n",
                    unchanged.medianMs / builtins.medianMs, forked.medianMs / unchanged.medianMs);
        std::printf("  changed: %.2fx the forking C reader (goal at most 2x)\n",
                    changed.medianMs / forked.medianMs);

        BenchReport::row(
            BenchReport::format(figure, "%s prompt, nothing changed: median / p95", name),
            BenchReport::format(measured, "%.4f / %.4f ms", unchanged.medianMs, unchanged.p95Ms),
            "within 3x of builtins, 20x cheaper than forking a reader",
            BenchReport::format(ratio, "%.1fx builtins (%.4f ms); %.0fx cheaper than the reader",
                                unchanged.medianMs / builtins.medianMs, builtins.medianMs,
                                forked.medianMs / unchanged.medianMs));
        BenchReport::row(
            BenchReport::format(figure, "%s prompt, files changed: median / p95", name),
            BenchReport::format(measured, "%.2f / %.2f ms", changed.medianMs, changed.p95Ms),
            "within 2x of a C program reading the files",
            BenchReport::format(ratio, "%.2fx the C reader (%.2f / %.2f ms)",
                                changed.medianMs / forked.medianMs, forked.medianMs, forked.p95Ms));
        // Here Corvel is the divisor, so a larger ratio favours the segment.
        BenchReport::row(
            BenchReport::format(figure, "%s prompt, read+sed one-liner: median / p95", name),
            BenchReport::format(measured, "%.2f / %.2f ms", sed.medianMs, sed.p95Ms),
            "beside Corvel's segment",
            BenchReport::format(ratio, "%.0fx Corvel unchanged, %.1fx Corvel changed",
                                sed.medianMs / unchanged.medianMs,
                                sed.medianMs / changed.medianMs));
        if (haveGCloud)
            BenchReport::row(
                BenchReport::format(figure, "%s prompt, gcloud config get project (%d prompts)",
                                    name, gcloudPrompts),
                BenchReport::format(measured, "%.0f / %.0f ms", gcloud.medianMs, gcloud.p95Ms),
                "beside Corvel's segment",
                BenchReport::format(ratio, "%.0fx Corvel unchanged, %.0fx Corvel changed",
                                    gcloud.medianMs / unchanged.medianMs,
                                    gcloud.medianMs / changed.medianMs));
    }

    // What any process on Qt Core costs before it does anything, beside the
    // C reader: the part of the changed prompt no reading can save.
    const double floorMs = medianSpawnMs(51, floor, {}, directory);
    // The reader takes the directory as an argument, while the empty program gets none. The count
    // of 51 is fixed; --quick does not lower it.
    const double readerMs = medianSpawnMs(51, reader, {directory}, directory);
    std::printf("\nWhole processes (median of 51): an empty program on Qt Core %.2f ms, the C "
                "reader %.2f ms (%.1fx)\n",
                floorMs, readerMs, floorMs / readerMs);
    BenchReport::row(
        "an empty program on Qt Core, whole process",
        BenchReport::format(measured, "%.2f ms", floorMs), "the floor of corvel status",
        BenchReport::format(ratio, "%.1fx the C reader (%.2f ms)", floorMs / readerMs, readerMs));

    std::printf("\ncorvel status as a whole process (median of 21 runs)\n");
    double at10 = 0;
    // The size 10 has to stay first: its time is stored in at10, which every row divides by, so
    // the first row shows 1.00x. If 10 ms at 10 became 11 ms at 1000, that row would show 1.10x.
    for (int count : {10, 1000, 10000}) {
        // Each size gets a fresh directory, removed at the end of its round.
        QTemporaryDir sized;
        BenchDirectories::makeDirectory(sized.path(), count);
        const double line = medianSpawnMs(21, corvel, {"status"}, sized.path());
        const double cReader = medianSpawnMs(21, reader, {sized.path()}, sized.path());
        if (count == 10)
            at10 = line;
        std::printf("  %6d configurations: corvel status %.2f ms, the C reader %.2f ms\n", count,
                    line, cReader);
        BenchReport::row(
            BenchReport::format(figure, "corvel status whole process, %d configurations", count),
            BenchReport::format(measured, "%.2f ms", line), "flat in the configurations",
            BenchReport::format(ratio, "%.2fx the time at 10; %.1fx the C reader (%.2f ms)",
                                line / at10, line / cReader, cReader));
    }
    // Missed goals are only printed and do not change the exit status.
    return 0;
}
