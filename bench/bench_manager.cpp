// The manager window's configurations tab with many configurations, offscreen.
//
//   bench_manager
//
// At 10, 1,000 and 10,000 configurations: opening the tab (built from
// nothing and shown until drawn), and one switch of the active configuration
// while it is open, from the call to the tab redrawn, beside the same switch
// with no tab open; and what the open tab adds to the resident memory.
// `--large-runs N` takes N runs (median) at 10,000 instead of 5.

#include "BenchReport.h"
#include "CLI/GCloudConfigReading.h"
#include "CLI/GCloudExecutor.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/FileWatching.h"
#include "GCloudStateManager/GCloudDirectoryScope.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/ConfigurationEditorView.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// `count` configurations, each with a project, an account and a region, read
// from memory; activating one makes it the active one, as gcloud's write would.
class ManyReader : public GCloudConfigReading {
public:
    ManyReader(int count, QString directory) : m_directory(std::move(directory))
    {
        for (int i = 0; i < count; ++i)
            m_names.append(QStringLiteral("conf-%1").arg(i, 5, 10, QChar(u'0')));
        active = m_names.first();
    }

    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override
    {
        return ActiveConfigName{{active, ValueSource::configuration}, false};
    }
    std::expected<ConfigProperties, AppError>
    readConfigProperties(const QString &name) const override
    {
        return ConfigProperties{QStringLiteral("project-") + name,
                                QStringLiteral("dev@example.com"),
                                QStringLiteral("europe-west1"),
                                {},
                                {}};
    }
    std::expected<QStringList, AppError> readAllConfigNames() const override { return m_names; }
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override
    {
        return std::nullopt;
    }
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override
    {
        return ConfigProperties{};
    }
    ConfigProperties readEnvironmentProperties() const override { return {}; }
    std::expected<ADCState, AppError> readADCState() const override { return ADCState::empty; }
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override
    {
        return QStringList{"dev@example.com"};
    }
    QString configDirectory() const override { return m_directory; }

    QString active;

private:
    QString m_directory;
    QStringList m_names;
};

// The watcher of gcloud's directory, told by the stand-in gcloud what it wrote.
class ToldWatcher : public FileWatching {
public:
    bool start() override { return true; }
    void stop() override {}
    void tell(const QString &path) { emit changed(FileChanges::of({path})); }
};

// gcloud as the tab sees it: an activate that takes effect (active_config
// rewritten, the watcher says so), success and empty listings for the rest.
class SwitchingExecutor : public GCloudExecutor {
public:
    SwitchingExecutor(ManyReader &reader, ToldWatcher &watcher)
        : m_reader(reader), m_watcher(watcher)
    {
    }

    using GCloudExecutor::execute;
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command,
                                                               RunOptions) override
    {
        if (command.kind() == GCloudCommand::Kind::activateConfiguration) {
            m_reader.active = command.payload().value_or(QString());
            m_watcher.tell(m_reader.configDirectory() + QStringLiteral("/active_config"));
        }
        // Every listing empty.
        co_return GCloudResult{0, QStringLiteral("[]"), {}};
    }

private:
    ManyReader &m_reader;
    ToldWatcher &m_watcher;
};

struct LoadedState {
    explicit LoadedState(int configurations)
        : reader(configurations, directory.path()), executor(reader, watcher),
          preferences(directory.filePath("corvel.conf")), settings(preferences),
          favorites(preferences), recents(preferences), serviceAccounts(preferences),
          state(executor, reader, &watcher, favorites, recents, serviceAccounts, settings)
    {
        state.setWatchScope(std::make_shared<GCloudDirectoryScope>(reader.configDirectory()));
        state.startWatching();
        QCoro::waitFor(state.reload());
        if (state.configurations().size() != configurations)
            qFatal("expected %d configurations, have %lld", configurations,
                   qlonglong(state.configurations().size()));
    }

    QTemporaryDir directory;
    ManyReader reader;
    ToldWatcher watcher;
    SwitchingExecutor executor;
    Preferences preferences;
    SettingsStore settings;
    FavoritesStore favorites;
    RecentStore recents;
    ServiceAccountStore serviceAccounts;
    AuthStateManager state;
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Timings {
    int configurations = 0;
    double open = 0;
    double switchOpen = 0;
    double switchClosed = 0;
    qint64 tabKilobytes = 0;
};

// Switches back and forth between the first and the last configuration and
// returns the median time of one switch, redraw included.
double switches(LoadedState &loaded, int count)
{
    std::vector<double> times;
    const QString first = loaded.state.configurations().nameAt(0);
    const QString last =
        loaded.state.configurations().nameAt(loaded.state.configurations().size() - 1);
    // Connected after the tab's own handler: it runs once the tab has the change.
    int changes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &loaded.state, &AuthStateManager::configurationsChanged, [&changes] { ++changes; });
    for (int run = 0; run < count; ++run) {
        const QString target = run % 2 == 0 ? last : first;
        const int before = changes;
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(loaded.state.activateConfiguration(target));
        while (changes == before && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        settle();
        times.push_back(milliseconds(timer));
        if (loaded.reader.active != target)
            qFatal("the switch to %s did not happen", qPrintable(target));
        // The state did not publish the switch: nothing of the tab to time.
        if (changes == before) {
            std::fprintf(stderr, "the switch to %s changed no configuration\n", qPrintable(target));
            QObject::disconnect(counting);
            return std::nan("");
        }
    }
    QObject::disconnect(counting);
    return median(times);
}

// Runs at 10,000 configurations; fewer for code that takes seconds a run.
int largeRuns = 5;

Timings measure(int configurations)
{
    Timings timings;
    timings.configurations = configurations;
    LoadedState loaded(configurations);
    const int runs = configurations >= 10000 ? largeRuns : 11;

    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto tab = std::make_unique<ConfigurationEditorView>(loaded.state);
        tab->resize(640, 480);
        tab->show();
        settle();
        opens.push_back(milliseconds(timer));
    }
    timings.open = median(opens);

    timings.switchClosed = switches(loaded, runs);
    settle();
    const qint64 before = residentKilobytes();
    ConfigurationEditorView tab(loaded.state);
    tab.resize(640, 480);
    tab.show();
    settle();
    timings.switchOpen = switches(loaded, runs);
    timings.tabKilobytes = residentKilobytes() - before;
    return timings;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--large-runs")
        largeRuns = std::max(1, arguments.at(2).toInt());

    // The largest first, in a fresh heap, so the smaller runs do not lend it memory.
    std::vector<Timings> all;
    for (const int count : {10000, 1000, 10})
        all.push_back(measure(count));
    std::reverse(all.begin(), all.end());

    std::printf("manager window, configurations tab (offscreen), 640x480\n");
    for (const Timings &t : all)
        std::printf("  %5d configurations: open to drawn %.1f ms; switch with the tab open "
                    "%.1f ms, with no tab %.1f ms; open tab adds %lld kB resident\n",
                    t.configurations, t.open, t.switchOpen, t.switchClosed,
                    qlonglong(t.tabKilobytes));
    const Timings &few = all[0], &middle = all[1], &many = all[2];
    std::printf("  growth from 10 to 1,000 to 10,000: open %.2fx, %.2fx; switch %.2fx, %.2fx\n",
                middle.open / few.open, many.open / few.open, middle.switchOpen / few.switchOpen,
                many.switchOpen / few.switchOpen);

    char measured[128], ratio[128];
    BenchReport::row(
        "manager's configurations tab, 10 / 1,000 / 10,000 configurations: open to drawn",
        BenchReport::format(measured, "%.1f / %.1f / %.1f ms", few.open, middle.open, many.open),
        "grows less than the count",
        BenchReport::format(ratio, "%.2fx, %.2fx the open at 10", middle.open / few.open,
                            many.open / few.open));
    BenchReport::row("manager's configurations tab open, 10 / 1,000 / 10,000 configurations: "
                     "one switch to redrawn",
                     BenchReport::format(measured, "%.1f / %.1f / %.1f ms", few.switchOpen,
                                         middle.switchOpen, many.switchOpen),
                     "the switch with no tab open",
                     BenchReport::format(ratio, "%.2fx the switch with no tab at 10,000 (%.1f ms)",
                                         many.switchOpen / many.switchClosed, many.switchClosed));
    BenchReport::row("manager's configurations tab open, 10,000 configurations: resident memory "
                     "it adds",
                     BenchReport::format(measured, "%lld kB", qlonglong(many.tabKilobytes)), "-",
                     BenchReport::format(ratio, "%.2f kB per configuration",
                                         double(many.tabKilobytes) / 10000.0));
    return 0;
}
