// The tray application's cost at rest, against a plain Qt program that shows
// one QSystemTrayIcon (bench_tray_baseline):
// - start to the status item registered with the panel's watcher (median of
//   several starts),
// - resident memory once settled,
// - wake-ups (context switches of all threads) and CPU time over an idle
//   period (a minute by default);
// - following an outside change: 30 switches of the configuration with the
//   real `gcloud config configurations activate`, each measured from gcloud's
//   write of active_config (the file's modification time) to the item's
//   XAyatanaNewLabel signal on the bus, beside 30 plain writes of the same
//   file as the floor; and corvel's CPU time while read-only gcloud commands
//   run, beside the same number of outside changes (1,000 configurations).
//
// - the same with 3, 10, 1,000 and 10,000 configurations: resident memory
//   once settled and after the switches, and 10 plain writes of active_config
//   to the label, with the growth from 10 to 1,000 to 10,000.
//
//   bench_tray [--quick | idle-seconds] [--corvel PATH]
//     --quick: 10 s idle; --corvel: another build's program, to compare
//
// Runs on a private D-Bus session (it re-runs itself under dbus-run-session)
// and a virtual X server (Xvfb) of its own, and plays the panel's
// StatusNotifierWatcher itself. corvel gets a temporary home and gcloud
// directory with a project set.
#include "BenchReport.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Odd, so the median start is a run that happened: index 2 of the sorted five. The last of the
// starts also serves for the idle reading.
constexpr int startRuns = 5;
// Time between the item's registration and the first idle reading, so that start-up work does not
// count as wake-ups or CPU at rest.
constexpr std::chrono::milliseconds settle = 5s;
// Upper bound for three waits: for an item to register, for a process to end after terminate(),
// and for Xvfb to print its display number.
constexpr std::chrono::milliseconds timeout = 20s;
// Qt's waits take milliseconds as an int.
constexpr int msec(std::chrono::milliseconds duration)
{
    return int(duration.count());
}

// Text stays in this stream's buffer until it is flushed, hence the flush() calls in main before
// the long measurements.
QTextStream out(stdout);

// The panel side: records when an item registers.
class Watcher : public QObject {
    Q_OBJECT
public:
    // Restarted just before a tray process is launched, so the elapsed time includes launching the
    // process itself.
    QElapsedTimer sinceStart;
    // Empty until the current tray registers. Whoever starts a tray must reset it first, or
    // waitFor() would take the previous tray's registration for the new one.
    std::optional<qint64> registeredAfterMs;
};

// Gives the Watcher its D-Bus face: the class info sets the interface name, and main exports the
// object with its adaptors. One instance serves every tray started here, so its item list keeps
// growing over the runs and entries of stopped trays stay in it.
class WatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit WatcherAdaptor(Watcher *watcher) : QDBusAbstractAdaptor(watcher), m_watcher(watcher) {}
    QStringList items() const { return m_items; }
    // Answers that a panel is present, since an item may ask this before it decides to show
    // itself.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service)
    {
        // The first registration after a reset sets the time; a second one from the same tray does
        // not overwrite it.
        if (!m_watcher->registeredAfterMs)
            m_watcher->registeredAfterMs = m_watcher->sinceStart.elapsed();
        // Appended at the end, which startTray() relies on when it takes the last entry as the
        // tray just started.
        m_items << service;
        emit StatusNotifierItemRegistered(service);
    }
    // Accepted and ignored, as hostRegistered() already says yes.
    void RegisterStatusNotifierHost(const QString &) {}

signals:
    void StatusNotifierItemRegistered(const QString &service);

private:
    Watcher *m_watcher;
    QStringList m_items;
};

// The panel side of the label: when each new label arrived, on the realtime
// clock that file modification times are taken from.
class LabelRecorder : public QObject {
    Q_OBJECT
public:
    // In order of arrival. The measuring loops clear the list before each switch, because the same
    // two labels come back in turn and an old entry would match at once.
    QList<std::pair<QString, qint64>> labels; // label, nanoseconds since the epoch

public slots:
    void newLabel(const QString &label, const QString &)
    {
        // The clock is read before the list is touched, so the bookkeeping is not part of the
        // measured delay. Seconds and nanoseconds are joined into one number: 2 s and 5 ns become
        // 2000000005.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        labels.append({label, qint64(now.tv_sec) * 1000000000 + now.tv_nsec});
    }
};

// The modification time in the same unit and on the same clock as LabelRecorder's entries, so the
// two can be subtracted directly. Returns -1 when the file cannot be examined.
qint64 modifiedNs(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// CPU time of every thread of a process, in nanoseconds (schedstat's first field).
qint64 cpuNs(qint64 pid)
{
    // Adds up the threads alive at this moment. A process that is gone has no task directory and
    // yields 0, so take the reading before the tray is stopped.
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + "/schedstat"));
        // A thread can end between the listing and this open; it is then left out of the sum.
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// One reading of a process. The switch counts and the CPU time are totals since the start, so they
// mean something only as a difference of two readings, while the resident memory is the value at
// that moment.
struct Usage {
    // Context switches of each thread, by thread id.
    QHash<QString, qint64> contextSwitches;
    // User and system time together.
    double cpuSeconds = 0;
    qint64 residentKiB = 0;
};

// Switches between two readings. A thread that ended meanwhile took its count
// with it, so only threads alive at the end are counted, new ones in full.
qint64 switchesBetween(const Usage &before, const Usage &after)
{
    // For example, thread 1 going from 100 to 130, thread 2 with 50 having ended, and a new thread
    // 3 with 8 give 30 + 8 = 38. The default of 0 in the lookup is what counts new threads in
    // full.
    qint64 total = 0;
    for (auto it = after.contextSwitches.cbegin(); it != after.contextSwitches.cend(); ++it)
        total += it.value() - before.contextSwitches.value(it.key(), 0);
    return total;
}

// Collects the reading from three places under /proc: the status of each thread for context
// switches, the status of the process for memory, and its stat for CPU time. Whatever cannot be
// opened leaves its field at zero.
Usage usageOf(qint64 pid)
{
    Usage usage;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // Both counters of a thread are added into one entry, which starts at 0 when first
        // touched: 40 voluntary and 2 involuntary switches make 42.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                usage.contextSwitches[task] += line.split(':').at(1).trimmed().toLongLong();
        }
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line looks like "VmRSS: 51200 kB". Dropping the six characters of the label,
            // trimming and splitting at the space leaves 51200.
            if (line.startsWith("VmRSS:"))
                usage.residentKiB = line.mid(6).trimmed().split(' ').at(0).toLongLong();
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // Fields after the command name, which is in parentheses.
        const QByteArray text = stat.readAll();
        // The command name may itself hold spaces or parentheses, so the split begins after the
        // last closing one; + 2 skips it and the space. Index 0 is then the third field of stat,
        // the state, which puts user and system time, fields 14 and 15, at indexes 11 and 12.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The fields count clock ticks. At 100 ticks a second, 30 + 12 ticks are 0.42 s.
        usage.cpuSeconds =
            double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / sysconf(_SC_CLK_TCK);
    }
    return usage;
}

// medianStartMs stays at -1 unless each start registered; main turns that into a failing exit
// status.
struct Figures {
    qint64 medianStartMs = -1;
    qint64 residentKiB = 0;
    double wakeUpsPerMinute = 0;
    double cpuMsPerMinute = 0;
};

// Runs the event loop while it waits, because the registration arrives as a D-Bus call that the
// adaptor can handle only when events are processed. False after the timeout.
bool waitFor(Watcher &watcher)
{
    QElapsedTimer timer;
    timer.start();
    // The 5 ms is a ceiling for one round of events, not a pause, so a registration is noticed
    // soon after it comes in.
    while (!watcher.registeredAfterMs && std::chrono::milliseconds(timer.elapsed()) < timeout)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return watcher.registeredAfterMs.has_value();
}

// Asks politely first and kills only if the process outlasts the timeout. The last wait lets
// QProcess collect the ended process before the object is destroyed. A process that has already
// ended passes through without harm.
void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(msec(timeout)))
        process.kill();
    process.waitForFinished();
}

// Starts the program several times, one after another, and stops each before the next, so two
// trays do not run side by side. The last one is kept running for the idle reading. If a start
// does not register, the figures go back as they stand, with a median start of -1.
Figures measure(Watcher &watcher, const QString &program, const QProcessEnvironment &environment,
                std::chrono::seconds idleFor)
{
    Figures figures;
    std::vector<qint64> starts;
    for (int run = 0; run < startRuns; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // Reset and clock restart belong before start(): the first forgets the previous run, the
        // second makes launching part of the measured time.
        watcher.registeredAfterMs.reset();
        watcher.sinceStart.start();
        process.start(program, {});
        if (!waitFor(watcher)) {
            out << program << ": never registered with the watcher\n";
            stop(process);
            return figures;
        }
        starts.push_back(*watcher.registeredAfterMs);

        if (run == startRuns - 1) {
            QThread::msleep(msec(settle));
            // The difference of this reading and the one after the loop covers the idle period
            // alone, without start-up.
            const Usage before = usageOf(process.processId());
            QElapsedTimer idle;
            idle.start();
            // Events are still served while idling, so that a call from the tray to the watcher
            // gets its answer as it would from a panel.
            while (std::chrono::milliseconds(idle.elapsed()) < idleFor)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            const Usage after = usageOf(process.processId());
            // Uses the time that really passed and not the requested one. With 10 s idle, 25
            // switches over 0.1667 minutes are reported as 150 per minute.
            const double minutes = double(idle.elapsed()) / 60000.0;
            figures.residentKiB = after.residentKiB;
            figures.wakeUpsPerMinute = double(switchesBetween(before, after)) / minutes;
            figures.cpuMsPerMinute = (after.cpuSeconds - before.cpuSeconds) * 1000.0 / minutes;
        }
        stop(process);
    }
    std::sort(starts.begin(), starts.end());
    // Reached only when all starts registered, so the vector is full and the middle exists.
    figures.medianStartMs = starts.at(starts.size() / 2);
    return figures;
}

// A pause that keeps delivering D-Bus signals, which a plain sleep would hold back until later.
void runEvents(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (std::chrono::milliseconds(timer.elapsed()) < duration)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Waits by polling the state, with events served in between, so labels that arrive while the
// command runs get their true arrival time. There is no time limit; a command that could not start
// counts as not running and ends the wait.
QProcess::ExitStatus runToEnd(QProcess &process)
{
    while (process.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return process.exitStatus();
}

// The two lists hold milliseconds, one entry for each switch whose label arrived, so they can be
// shorter than the number of switches. Empty lists tell main that the label did not follow, and -1
// marks CPU figures that were not reached.
struct Following {
    std::vector<double> gcloudMs;
    std::vector<double> floorMs;
    double readOnlyCpuMs = -1;
    double changesCpuMs = -1;
    int commands = 0;
};

// Rounds to the nearest rank. For 30 values, 0.95 gives 0.95 * 29 + 0.5 = 28.05, so index 28, the
// second largest; 1.0 gives index 29, the maximum. The values must not be empty. The copy keeps
// the caller's order.
double percentileOf(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(
        std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5)));
}

// Starts the tray with its output discarded and, once its item has
// registered, records the labels it shows. False (and the tray stopped) when
// it never registered; `what` names the run in the message.
bool startTray(QProcess &process, Watcher &watcher, WatcherAdaptor &adaptor, const QString &corvel,
               const QProcessEnvironment &environment, LabelRecorder &recorder, const char *what)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Clears the previous tray's registration, without which waitFor() below would return before
    // this tray is up.
    watcher.registeredAfterMs.reset();
    watcher.sinceStart.start();
    process.start(corvel, {});
    if (!waitFor(watcher)) {
        out << what << ": corvel never registered with the watcher\n";
        stop(process);
        return false;
    }
    // The newest entry is this tray's; earlier ones belong to trays already stopped. The list
    // cannot be empty here, as waitFor() has just seen a registration.
    const QString service = adaptor.items().constLast();
    // The subscription starts after registration, so labels sent before it are not recorded.
    // Callers let the tray settle and then wait for labels that their own changes cause.
    QDBusConnection::sessionBus().connect(service, "/StatusNotifierItem",
                                          "org.kde.StatusNotifierItem", "XAyatanaNewLabel",
                                          &recorder, SLOT(newLabel(QString, QString)));
    return true;
}

// Switches between two configurations from outside, as the user would in a
// terminal, and times how soon the panel's label follows.
Following measureFollowing(Watcher &watcher, WatcherAdaptor &adaptor, const QString &corvel,
                           const QProcessEnvironment &environment, const QString &gcloud,
                           const QString &gcloudDir, int switches)
{
    Following following;
    // Blocks without serving events, which is fine here because it is used before the tray is
    // started and no label is awaited.
    const auto runGCloud = [&](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(gcloud, arguments);
        process.waitForFinished(60000);
        return process.exitCode();
    };
    // Creating a configuration also activates it, so the project set next goes into the new one.
    // The loop leaves follow-b active, and the first switch below, to follow-a, is therefore a
    // real change.
    for (const char *name : {"follow-a", "follow-b"}) {
        runGCloud({"config", "configurations", "create", name});
        runGCloud({"config", "set", "project", QString::fromLatin1(name) + "-project"});
    }
    // gcloud lays out the rest of its directory (the credential database) on
    // its first run of such a command; that is a real change, not measured.
    runGCloud({"auth", "list"});

    QProcess process;
    LabelRecorder recorder;
    if (!startTray(process, watcher, adaptor, corvel, environment, recorder, "following"))
        return following;
    runEvents(std::chrono::seconds(3)); // the first reload

    const QString activeConfig = gcloudDir + "/active_config";
    // Returns when the wanted label arrived, or -1 after 20 s. It searches all labels recorded
    // since the last clear, so another label shown in between does not disturb it.
    const auto waitForLabel = [&](const QString &label) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            for (const auto &[seen, at] : recorder.labels) {
                if (seen == label)
                    return at;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Spelled as qint64 because the lambda's return type is deduced and must agree with the
        // time returned above.
        return qint64(-1);
    };
    for (int i = 0; i < switches; ++i) {
        const QString name = i % 2 == 0 ? "follow-a" : "follow-b";
        // Has to come before the command starts; afterwards it could drop the very label being
        // waited for.
        recorder.labels.clear();
        QProcess activate;
        activate.setProcessEnvironment(environment);
        activate.setStandardOutputFile(QProcess::nullDevice());
        activate.setStandardErrorFile(QProcess::nullDevice());
        activate.start(gcloud, {"config", "configurations", "activate", name});
        // The wait runs alongside gcloud, since the label can follow the write before the gcloud
        // process has ended. The process is then run to its end so that two switches do not
        // overlap.
        const qint64 labelAt = waitForLabel(name + "-project");
        runToEnd(activate);
        // The file's time is read after gcloud has finished. A switch whose label did not come is
        // left out instead of counting as a time.
        if (labelAt > 0)
            following.gcloudMs.push_back(double(labelAt - modifiedNs(activeConfig)) / 1e6);
        // Lets the tray finish what the switch set off before the next one begins.
        runEvents(std::chrono::milliseconds(400));
    }
    // With 30 switches the last gcloud one chose follow-b, and (30 + 0) % 2 makes the first plain
    // write follow-a.
    for (int i = 0; i < switches; ++i) {
        // Going on from where the switches left the label, so each write changes it.
        const QString name = (switches + i) % 2 == 0 ? "follow-a" : "follow-b";
        recorder.labels.clear();
        {
            // The inner block closes the file, and so writes out its buffer, before the
            // modification time is read below.
            QFile file(activeConfig);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(name.toUtf8());
        }
        const qint64 written = modifiedNs(activeConfig);
        const qint64 labelAt = waitForLabel(name + "-project");
        if (labelAt > 0)
            following.floorMs.push_back(double(labelAt - written) / 1e6);
        runEvents(std::chrono::milliseconds(400));
    }

    // What the tray spends while gcloud runs read-only commands, beside as
    // many outside changes of a configuration file (each a re-read), with
    // many configurations, so that a needless re-read would show. (Not during
    // the switches above: the popup's configuration list, rebuilt on every
    // change of the list, would time the views instead of the path to the label.)
    for (int i = 0; i < 1000; ++i) {
        QFile file(gcloudDir + QStringLiteral("/configurations/config_bulk%1").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write("[core]\nproject = bulk-" + QByteArray::number(i) + "\n");
    }
    // The tray reads the new files during this pause, which keeps that work out of the CPU figures
    // that follow.
    runEvents(std::chrono::seconds(2));
    const QList<QStringList> readOnly{{"config", "list"},
                                      {"auth", "list"},
                                      {"config", "get-value", "project"},
                                      {"config", "configurations", "describe", "follow-a"},
                                      {"projects", "list", "--format=json"}};
    // The second CPU measurement makes as many file changes as there are commands here, so adding
    // a command keeps the two comparable.
    following.commands = int(readOnly.size());
    runEvents(std::chrono::milliseconds(500));
    qint64 before = cpuNs(process.processId());
    for (const QStringList &arguments : readOnly) {
        QProcess command;
        command.setProcessEnvironment(environment);
        command.setStandardOutputFile(QProcess::nullDevice());
        command.setStandardErrorFile(QProcess::nullDevice());
        command.start(gcloud, arguments);
        runToEnd(command);
    }
    // The tail belongs to the measurement: work the last command set off in the tray is still
    // counted.
    runEvents(std::chrono::milliseconds(500));
    following.readOnlyCpuMs = double(cpuNs(process.processId()) - before) / 1e6;
    before = cpuNs(process.processId());
    // The region changes from r0 to r4, so the content differs from write to write, while the
    // project and with it the expected label stay the same.
    for (int i = 0; i < following.commands; ++i) {
        QFile file(gcloudDir + "/configurations/config_follow-a");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("[core]\nproject = follow-a-project\nregion = r" + QByteArray::number(i) +
                       "\n");
        // Closing here puts the text on file before the pause; otherwise it could stay in the
        // buffer until the end of the pass.
        file.close();
        // Spaces the writes out so that each has time to be handled by itself.
        runEvents(std::chrono::milliseconds(400));
    }
    runEvents(std::chrono::milliseconds(500));
    following.changesCpuMs = double(cpuNs(process.processId()) - before) / 1e6;
    stop(process);
    return following;
}

// The environment corvel runs in: a home of its own under `home`, on the
// virtual X server and the private bus.
QProcessEnvironment trayEnvironment(const QDir &home, const QString &display)
{
    for (const char *folder : {"gcloud", "config", "data", "cache", "runtime"})
        home.mkpath(folder);
    // The XDG rules want the runtime directory open to its owner alone.
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Starting from the inherited environment keeps the address of the private bus, which the tray
    // needs to find the watcher.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    // gcloud commands run with this environment use the same directory, so their changes are the
    // ones the tray sees.
    environment.insert("CLOUDSDK_CONFIG", home.filePath("gcloud"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    environment.insert("CORVEL_PREFERENCES_FILE", home.filePath("config/corvel.conf"));
    environment.insert("DISPLAY", display);
    // Together with removing WAYLAND_DISPLAY this keeps Qt on the virtual X server, even when the
    // benchmark is started from a Wayland desktop.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

qint64 residentKiBOf(qint64 pid)
{
    return usageOf(pid).residentKiB;
}

// An empty switchMs means the label did not follow or the tray did not register; main then prints
// a message instead of figures.
struct Growth {
    int configurations = 0;
    std::vector<double> switchMs;
    qint64 settledKiB = 0;
    qint64 afterSwitchesKiB = 0;
    // What the configuration files hold, in bytes.
    qint64 fileBytes = 0;
};

// The tray with `count` configurations: resident memory once the first read
// has settled and after the switches, and plain writes of active_config (an
// outside switch between two of the configurations) to the label.
Growth measureGrowth(Watcher &watcher, WatcherAdaptor &adaptor, const QString &corvel,
                     const QString &display, int count, int switches)
{
    Growth growth;
    growth.configurations = count;
    // A home of its own for each count, so no configuration or preference is left over from a
    // smaller run.
    QTemporaryDir home;
    const QDir homeDir(home.path());
    const QProcessEnvironment environment = trayEnvironment(homeDir, display);
    const QString gcloudDir = homeDir.filePath("gcloud");
    homeDir.mkpath("gcloud/configurations");
    // Adds up the length of the texts, not the disk blocks they take; main divides the sum by the
    // count.
    const auto writeConfiguration = [&](const QString &name, const QByteArray &text) {
        QFile file(gcloudDir + "/configurations/config_" + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        growth.fileBytes += text.size();
    };
    // Shaped like a real one: a project and an account each.
    for (const char *name : {"follow-a", "follow-b"})
        writeConfiguration(name, QByteArray("[core]\nproject = ") + name +
                                     "-project\naccount = someone@example.com\n");
    // Starts at 2 because follow-a and follow-b already count: 10 configurations are those two and
    // many-00002 to many-00009. Padding to five digits keeps these files the same size, 68 bytes,
    // whatever the count.
    for (int i = 2; i < count; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(5, '0');
        writeConfiguration("many-" + number, "[core]\nproject = many-project-" + number +
                                                 "\naccount = user" + number + "@example.com\n");
    }
    const QString activeConfig = gcloudDir + "/active_config";
    // The file is closed when the lambda returns, so the modification time read after a call is
    // that of the finished write.
    const auto writeActive = [&](const QString &name) {
        QFile file(activeConfig);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(name.toUtf8());
    };
    // Set before the tray starts; the loop below therefore begins with follow-b, and each write
    // changes the label.
    writeActive("follow-a");

    QProcess process;
    LabelRecorder recorder;
    if (!startTray(process, watcher, adaptor, corvel, environment, recorder, "growth"))
        return growth;
    // The first read, and the failed project listing beside it, settle.
    runEvents(std::chrono::seconds(4));
    growth.settledKiB = residentKiBOf(process.processId());

    for (int i = 0; i < switches; ++i) {
        const QString name = i % 2 == 0 ? "follow-b" : "follow-a";
        recorder.labels.clear();
        writeActive(name);
        const qint64 written = modifiedNs(activeConfig);
        QElapsedTimer timer;
        timer.start();
        qint64 labelAt = -1;
        // Ends once a matching label is found or after 20 s, when labelAt is still -1 and the
        // switch is left out.
        while (labelAt < 0 && timer.elapsed() < 20000) {
            for (const auto &[seen, at] : recorder.labels) {
                if (seen == name + "-project")
                    labelAt = at;
            }
            if (labelAt < 0)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (labelAt > 0)
            growth.switchMs.push_back(double(labelAt - written) / 1e6);
        runEvents(std::chrono::milliseconds(300));
    }
    // Must come before stop(), because the figures under /proc vanish with the process.
    growth.afterSwitchesKiB = residentKiBOf(process.processId());
    stop(process);
    return growth;
}

// 30 against 20 gives "1.50x". A baseline of zero, or the -1 of a program that did not register,
// gives "-" instead of a meaningless number.
QString ratio(double value, double baseline)
{
    return baseline > 0 ? QString::number(value / baseline, 'f', 2) + u'x' : QStringLiteral("-");
}

} // namespace

int main(int argc, char **argv)
{
    // A bus of our own, so that no real panel sees the items.
    if (qEnvironmentVariable("CORVEL_BENCH_PRIVATE_BUS") != u"1") {
        // The full path is needed, since execv does not search PATH.
        const QByteArray runner = QStandardPaths::findExecutable("dbus-run-session").toLocal8Bit();
        if (runner.isEmpty()) {
            QTextStream(stderr)
                << "bench_tray: dbus-run-session is missing (Debian package dbus)\n";
            return 1;
        }
        // Marks the second run. It survives the exec and stops this block from starting another
        // session again and again.
        setenv("CORVEL_BENCH_PRIVATE_BUS", "1", 1);
        // The "--" ends the runner's own options, so that --quick and the like reach the
        // benchmark. The casts are there because execv takes pointers to non-const characters.
        std::vector<char *> arguments{const_cast<char *>("dbus-run-session"),
                                      const_cast<char *>("--")};
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i]);
        // execv finds the end of the arguments by this null pointer.
        arguments.push_back(nullptr);
        // On success the process is replaced and nothing below runs, so the return after it is the
        // failure path.
        execv(runner.constData(), arguments.data());
        return 1;
    }

    QCoreApplication app(argc, argv);
    std::chrono::seconds idleFor = 60s;
    // Paths are taken from the program's own directory, so it can be started from anywhere.
    const QString benchDir = QCoreApplication::applicationDirPath();
    QString corvel = QDir(benchDir).filePath("../bin/corvel");
    // Whatever is neither option is read as the idle seconds. Text that is no number reads as 0
    // and is raised to 1, which also keeps the per-minute figures from dividing by nothing.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--quick") == 0)
            idleFor = 10s;
        else if (qstrcmp(argv[i], "--corvel") == 0 && i + 1 < argc)
            corvel = QString::fromLocal8Bit(argv[++i]);
        else
            idleFor = std::chrono::seconds(std::max(1, atoi(argv[i])));
    }
    const QString baseline = QDir(benchDir).filePath("bench_tray_baseline");
    const QString gcloud = QStandardPaths::findExecutable("gcloud");
    if (!QFileInfo::exists(corvel) || !QFileInfo::exists(baseline) || gcloud.isEmpty() ||
        QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        QTextStream(stderr) << "bench_tray: needs the built corvel and bench_tray_baseline, gcloud "
                               "and Xvfb\n";
        return 1;
    }

    QProcess xserver;
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output when it is ready, so the wait below covers both the start and the number.
    xserver.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!xserver.waitForReadyRead(msec(timeout))) {
        QTextStream(stderr) << "bench_tray: Xvfb did not start\n";
        return 1;
    }
    // A line holding 99 becomes the display name ":99".
    const QString display = u':' + QString::fromLatin1(xserver.readLine()).trimmed();

    Watcher watcher;
    // A child of watcher, which deletes it; nothing here may delete it as well.
    auto *adaptor = new WatcherAdaptor(&watcher);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a program that sees the name appear finds the
    // object behind it.
    if (!bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAdaptors) ||
        !bus.registerService("org.kde.StatusNotifierWatcher")) {
        QTextStream(stderr) << "bench_tray: cannot play the StatusNotifierWatcher\n";
        return 1;
    }

    QTemporaryDir home;
    const QDir homeDir(home.path());
    const QProcessEnvironment environment = trayEnvironment(homeDir, display);
    QProcess setProject;
    setProject.setProcessEnvironment(environment);
    setProject.start(gcloud, {"config", "set", "project", "bench-project"});
    setProject.waitForFinished(60000);

    out << "Tray at rest: corvel against a plain QSystemTrayIcon program (" << startRuns
        << " starts, " << idleFor.count() << " s idle after "
        << std::chrono::duration_cast<std::chrono::seconds>(settle).count() << " s settling)\n";
    out.flush();
    // The two programs run one after the other in the same environment, so neither adds to the
    // other's figures.
    const Figures ours = measure(watcher, corvel, environment, idleFor);
    const Figures plain = measure(watcher, baseline, environment, idleFor);

    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg("", -34)
               .arg("corvel", 10)
               .arg("baseline", 10)
               .arg("ratio", 8);
    const auto row = [](const QString &name, double a, double b, int decimals) {
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(name, -34)
                   .arg(a, 10, 'f', decimals)
                   .arg(b, 10, 'f', decimals)
                   .arg(ratio(a, b), 8);
    };
    row("start to item registered (ms)", double(ours.medianStartMs), double(plain.medianStartMs),
        0);
    row("resident memory, settled (MiB)", ours.residentKiB / 1024.0, plain.residentKiB / 1024.0, 1);
    row("wake-ups per idle minute", ours.wakeUpsPerMinute, plain.wakeUpsPerMinute, 0);
    row("CPU per idle minute (ms)", ours.cpuMsPerMinute, plain.cpuMsPerMinute, 1);
    out.flush();

    char measured[128];
    char target[128];
    char ratioText[128];
    // The lambda reuses the three buffers above; they are separate because one row needs the three
    // texts together.
    const auto report = [&](const char *figure, double a, double b, const char *unit) {
        BenchReport::row(figure, BenchReport::format(measured, "%.1f %s", a, unit),
                         BenchReport::format(target, "plain Qt tray: %.1f %s", b, unit),
                         BenchReport::format(ratioText, "%s", qPrintable(ratio(a, b))));
    };
    report("Tray: start to status item registered", double(ours.medianStartMs),
           double(plain.medianStartMs), "ms");
    report("Tray: resident memory, settled", ours.residentKiB / 1024.0, plain.residentKiB / 1024.0,
           "MiB");
    report("Tray: wake-ups per idle minute", ours.wakeUpsPerMinute, plain.wakeUpsPerMinute, "");

    // The text of the report row further down says "of 30" in fixed words, so change both
    // together.
    const int switches = 30;
    const Following following = measureFollowing(watcher, *adaptor, corvel, environment, gcloud,
                                                 homeDir.filePath("gcloud"), switches);
    // Also protects percentileOf(), which needs at least one value.
    if (following.gcloudMs.empty() || following.floorMs.empty()) {
        out << "following: the label never followed\n";
    } else {
        out << "Outside change to the label (XAyatanaNewLabel), from the write of active_config ("
            << following.gcloudMs.size() << " gcloud switches, " << following.floorMs.size()
            << " plain writes)\n";
        const auto line = [](const char *name, const std::vector<double> &values) {
            out << QStringLiteral("  %1 median %2 ms  p95 %3 ms  max %4 ms\n")
                       .arg(QString::fromLatin1(name), -38)
                       .arg(percentileOf(values, 0.5), 0, 'f', 1)
                       .arg(percentileOf(values, 0.95), 0, 'f', 1)
                       .arg(percentileOf(values, 1.0), 0, 'f', 1);
        };
        line("gcloud config configurations activate", following.gcloudMs);
        line("plain write of active_config (floor)", following.floorMs);
        // The place %1 appears twice, and the first arg() fills both.
        out << QStringLiteral("  corvel CPU during %1 read-only gcloud commands: %2 ms; during %1 "
                              "outside changes: %3 ms (1,000 configurations)\n")
                   .arg(following.commands)
                   .arg(following.readOnlyCpuMs, 0, 'f', 1)
                   .arg(following.changesCpuMs, 0, 'f', 1);
        out.flush();
        const double gcloudMedian = percentileOf(following.gcloudMs, 0.5);
        const double floorMedian = percentileOf(following.floorMs, 0.5);
        BenchReport::row("Outside configuration switch to label, median / p95 / max of 30",
                         BenchReport::format(measured, "%.1f / %.1f / %.1f ms", gcloudMedian,
                                             percentileOf(following.gcloudMs, 0.95),
                                             percentileOf(following.gcloudMs, 1.0)),
                         BenchReport::format(target,
                                             "within 10 ms of a plain write: %.1f / %.1f / %.1f ms",
                                             floorMedian, percentileOf(following.floorMs, 0.95),
                                             percentileOf(following.floorMs, 1.0)),
                         BenchReport::format(ratioText, "%+.1f ms over the floor (median)",
                                             gcloudMedian - floorMedian));
        // The 5 in these texts is fixed as well and matches the length of the readOnly list in
        // measureFollowing().
        BenchReport::row("Tray CPU during 5 read-only gcloud commands (1,000 configurations)",
                         BenchReport::format(measured, "%.1f ms", following.readOnlyCpuMs),
                         BenchReport::format(target, "no re-read; 5 outside changes: %.1f ms",
                                             following.changesCpuMs),
                         "-");
    }

    // As the configurations grow: the switch should cost what the change
    // costs, and memory what the files hold.
    std::vector<Growth> growths;
    // The order matters: later code addresses these by index, with 3 configurations at index 0 as
    // the baseline and 10, 1,000 and 10,000 at 1 to 3.
    for (int count : {3, 10, 1000, 10000})
        growths.push_back(measureGrowth(watcher, *adaptor, corvel, display, count, 10));
    out << "As the configurations grow: a plain write of active_config to the label (median and "
           "max of 10), resident memory settled and after the switches\n";
    for (const Growth &growth : growths) {
        if (growth.switchMs.empty()) {
            out << QStringLiteral("  %1 configurations: the label never followed\n")
                       .arg(growth.configurations, 6);
            continue;
        }
        out << QStringLiteral("  %1 configurations: switch %2 ms (max %3)  resident %4 MiB, %5 "
                              "MiB after  files %6 KiB\n")
                   .arg(growth.configurations, 6)
                   .arg(percentileOf(growth.switchMs, 0.5), 0, 'f', 1)
                   .arg(percentileOf(growth.switchMs, 1.0), 0, 'f', 1)
                   .arg(growth.settledKiB / 1024.0, 0, 'f', 1)
                   .arg(growth.afterSwitchesKiB / 1024.0, 0, 'f', 1)
                   .arg(growth.fileBytes / 1024.0, 0, 'f', 0);
    }
    out.flush();
    // Gives -1 where no switch was followed, since percentileOf() cannot take an empty list.
    const auto switchMedian = [&](size_t at) {
        return growths.at(at).switchMs.empty() ? -1.0 : percentileOf(growths.at(at).switchMs, 0.5);
    };
    // The first entry is what the others are compared with, so it shows "-" for target and ratio.
    for (size_t at = 0; at < growths.size(); ++at) {
        const Growth &growth = growths.at(at);
        char figure[128];
        BenchReport::row(
            BenchReport::format(figure,
                                "Tray: outside switch to label, %d configurations, median "
                                "of 10",
                                growth.configurations),
            BenchReport::format(measured, "%.1f ms", switchMedian(at)),
            at == 0 ? "-"
                    : BenchReport::format(target, "within 3x of 3 configurations (%.1f ms)",
                                          switchMedian(0)),
            at == 0 ? "-"
                    : BenchReport::format(ratioText, "%.2fx", switchMedian(at) / switchMedian(0)));
    }
    // Medians of 12, 15 and 18 ms at indexes 1, 2 and 3 would read "1.25x, 1.50x the time at 10".
    BenchReport::row("Tray: growth of the switch from 10 to 1,000 to 10,000 configurations",
                     BenchReport::format(measured, "%.2fx, %.2fx the time at 10",
                                         switchMedian(2) / switchMedian(1),
                                         switchMedian(3) / switchMedian(1)),
                     "flat: the switch reads three files", "-");
    // Starts at 1,000 configurations. With 10, the difference would be spread over just 7 more
    // than the baseline, and a single 4 KiB page would already look like 585 bytes for each.
    for (size_t at = 2; at < growths.size(); ++at) {
        const Growth &growth = growths.at(at);
        const Growth &few = growths.front();
        // Subtracting the tray with 3 configurations removes the memory the program needs anyway.
        // If 10,000 configurations take 2,000 KiB more, that is 2,048,000 bytes over 9,997
        // configurations, about 205 each.
        const double extra = double(growth.afterSwitchesKiB - few.afterSwitchesKiB) * 1024.0;
        const double perConfiguration = extra / (growth.configurations - few.configurations);
        const double filePerConfiguration = double(growth.fileBytes) / growth.configurations;
        char figure[128];
        BenchReport::row(
            BenchReport::format(figure,
                                "Tray: resident memory after the switches, %d "
                                "configurations",
                                growth.configurations),
            BenchReport::format(measured,
                                "%.1f MiB (settled %.1f), %.0f bytes per configuration "
                                "over 3",
                                growth.afterSwitchesKiB / 1024.0, growth.settledKiB / 1024.0,
                                perConfiguration),
            BenchReport::format(target, "within 2x of the files: %.0f bytes each",
                                filePerConfiguration),
            BenchReport::format(ratioText, "%.1fx the files",
                                perConfiguration / filePerConfiguration));
    }

    // Stopped last, after the trays that were drawing on it.
    xserver.terminate();
    xserver.waitForFinished();
    // Only the starts of the two programs decide the exit status; a label that did not follow
    // shows in the printed text alone.
    return ours.medianStartMs < 0 || plain.medianStartMs < 0 ? 1 : 0;
}

#include "bench_tray.moc"
