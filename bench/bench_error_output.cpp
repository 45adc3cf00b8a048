// The state object and the popup while gcloud fails with a long standard
// error, offscreen: gcloud with core/verbosity debug or core/log_http writes
// megabytes there.
//
//   bench_error_output [MB ...]     (default: 1 10 100)
//
// For each size, in a fresh child process: a gcloud that writes that much on
// standard error and exits 1, once as 64-byte lines with its ERROR line at
// the end and once on a single line; the popup built as the tray builds it
// (closed), then opened with the banner. Printed: the longest the main thread
// went without running its timers (a 2 ms heartbeat: D-Bus calls to the
// status item are answered on that thread, so none waits longer), and the
// peak resident memory above the idle process.

#include "BenchReport.h"
#include "CLI/GCloudConfigReading.h"
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "Desktop/SecretClipboard.h"
#include "FixedReader.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/PopupView.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The longest gap between ticks of a 2 ms timer while it runs.
class Heartbeat {
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(2);
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

void waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One measurement; prints "stall-ms peak-above-idle-MiB headline-length".
int child(qint64 bytes, bool oneLine)
{
    int argc = 1;
    char name[] = "bench_error_output";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir directory;
    const QString gcloud = directory.filePath(QStringLiteral("gcloud"));
    {
        QFile script(gcloud);
        script.open(QIODevice::WriteOnly);
        const QByteArray size = QByteArray::number(bytes);
        script.write(oneLine
                         ? "#!/bin/sh\nhead -c " + size + " /dev/zero | tr '\\0' x >&2\nexit 1\n"
                         : "#!/bin/sh\nyes 0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP"
                           "QRSTUVWXYZ= | head -c " +
                               size +
                               " >&2\necho 'ERROR: (gcloud.projects.list) it failed.' >&2\n"
                               "exit 1\n");
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(gcloud));
    FixedReader reader;
    Preferences preferences(directory.filePath(QStringLiteral("corvel.conf")));
    SettingsStore settings(preferences);
    FavoritesStore favorites(preferences);
    RecentStore recents(preferences);
    ServiceAccountStore serviceAccounts(preferences);
    AuthStateManager state(executor, reader, nullptr, favorites, recents, serviceAccounts,
                           settings);
    SecretClipboard clipboard;
    PopupView popup(state, clipboard, {});
    popup.resize(PopupView::fixedSize);
    // Idle: everything built once, the popup drawn once and closed again.
    popup.show();
    waitFor([] { return false; }, 300);
    popup.hide();
    waitFor([] { return false; }, 200);
    const qint64 idle = statusKiB("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // resets the peak (VmHWM) to the current size

    Heartbeat heartbeat;
    auto reload = state.reload();
    waitFor([&] { return reload.isReady(); }, 600000);
    waitFor([] { return false; }, 200);
    // The popup opened on the banner.
    popup.show();
    waitFor([] { return false; }, 300);
    const qint64 stall = heartbeat.longest();
    const qint64 peak = statusKiB("VmHWM:");
    const qsizetype headline = state.lastError() ? state.lastError()->headline().size() : -1;
    std::printf("%lld %.1f %lld\n", qlonglong(stall), double(peak - idle) / 1024.0,
                qlonglong(headline));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return child(QByteArray(argv[2]).toLongLong(), qstrcmp(argv[3], "line") == 0);
    QStringList sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]));
    if (sizes.isEmpty())
        sizes = {"1", "10", "100"};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::printf("gcloud failing with a long standard error: main-thread stall (longest gap of a "
                "2 ms timer), peak memory above idle\n");
    for (const QString &size : sizes) {
        for (const char *shape : {"lines", "line"}) {
            QProcess process;
            // The child logs each failed run; only its figures matter here.
            process.setStandardErrorFile(QProcess::nullDevice());
            const qint64 bytes = size.toLongLong() * 1000 * 1000;
            process.start(QString::fromLocal8Bit(argv[0]),
                          {"--child", QString::number(bytes), QString::fromLatin1(shape)});
            process.waitForFinished(-1);
            const QStringList figures =
                QString::fromUtf8(process.readAllStandardOutput()).split(u' ');
            if (figures.size() < 3) {
                std::printf("%s MB %s: no answer\n", qPrintable(size), shape);
                continue;
            }
            std::printf("%4s MB as %-5s  stall %5s ms (goal 100)  peak +%6s MiB (goal 50)  "
                        "headline %s characters\n",
                        qPrintable(size), shape, qPrintable(figures[0]), qPrintable(figures[1]),
                        qPrintable(figures[2].trimmed()));
            char measured[128];
            char figure[128];
            BenchReport::row(
                BenchReport::format(figure, "tray stall, gcloud failing with %s MB of stderr (%s)",
                                    qPrintable(size), shape),
                BenchReport::format(measured, "%s ms, +%s MiB", qPrintable(figures[0]),
                                    qPrintable(figures[1])),
                "100 ms, +50 MiB", "");
        }
    }
    return 0;
}
