// The popup with a long project list, offscreen.
//
//   bench_popup
//
// With 10,000 projects in the state, beside the same popup with 10: building
// the popup from nothing and showing it until its project list is drawn; one
// keystroke in the project filter to its repaint; the resident memory of a
// process showing the popup (each measured in a fresh child process of this
// program); and the first opening after a restart, with 10,000 projects saved
// by the last run and a gcloud that has not answered yet: from the start of a
// fresh process to the list drawn.

#include "BenchReport.h"
#include "CLI/GCloudConfigReading.h"
#include "CLI/GCloudExecutor.h"
#include "Desktop/SecretClipboard.h"
#include "FixedReader.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/ProjectCache.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/ProjectListView.h"

#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int manyProjects = 10000;
constexpr int fewProjects = 10;

// gcloud as the popup sees it: a project list, and success for everything else.
class ListingExecutor : public GCloudExecutor {
public:
    explicit ListingExecutor(int projects)
    {
        QJsonArray array;
        for (int i = 1; i <= projects; ++i)
            array.append(QJsonObject{{"projectId", QStringLiteral("team-service-%1").arg(i)},
                                     {"name", QStringLiteral("Team Service %1").arg(i)},
                                     {"projectNumber", QString::number(100000000 + i)}});
        m_listingBytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    }

    using GCloudExecutor::execute;
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command,
                                                               RunOptions options) override
    {
        if (command.kind() != GCloudCommand::Kind::listProjects)
            co_return GCloudResult{};
        // As the process runner answers: bytes when the run asks for them.
        if (options.keepsOutputBytes)
            co_return GCloudResult{0, {}, {}, false, m_listingBytes};
        co_return GCloudResult{0, QString::fromUtf8(m_listingBytes), {}};
    }

private:
    QByteArray m_listingBytes;
};

// A gcloud that does not answer while the benchmark looks (a restart offline).
class SilentExecutor : public GCloudExecutor {
public:
    using GCloudExecutor::execute;
    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand, RunOptions) override
    {
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return GCloudResult{};
    }
};

// The state object on the real stores (in a throw-away preferences file), loaded.
struct LoadedState {
    explicit LoadedState(int projects)
        : executor(projects), preferences(directory.filePath("corvel.conf")), settings(preferences),
          favorites(preferences), recents(preferences), serviceAccounts(preferences),
          state(executor, reader, nullptr, favorites, recents, serviceAccounts, settings)
    {
        favorites.pin(QStringLiteral("team-service-7"));
        recents.recordUsage(QStringLiteral("team-service-99"));
        QCoro::waitFor(state.reload());
        if (state.projects().size() != projects)
            qFatal("expected %d projects, have %lld", projects, qlonglong(state.projects().size()));
    }

    QTemporaryDir directory;
    ListingExecutor executor;
    // User ADC credentials, as a signed-in developer has.
    const FixedReader reader{ADCState{ADCType::userCredentials, std::nullopt, std::nullopt, true}};
    Preferences preferences;
    SettingsStore settings;
    FavoritesStore favorites;
    RecentStore recents;
    ServiceAccountStore serviceAccounts;
    AuthStateManager state;
};

// Counts the paint events delivered, to show that a measured step painted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // The paints of one widget: the project list's viewport.
    QObject *target = nullptr;
    int targetPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched == target)
                ++targetPaints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs everything that is queued: layout requests, then the paint they cause.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void typeKey(QWidget *target, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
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

// Child mode: show the popup with that many projects, print VmRSS in kB.
int printResidentMemory(int projects)
{
    LoadedState loaded(projects);
    SecretClipboard clipboard;
    PopupView popup(loaded.state, clipboard, {});
    popup.show();
    settle();
    // Scrolled through once, so every part of the list has been painted.
    popup.findChild<ProjectListView *>(QStringLiteral("otherList"))->update();
    settle();
    std::printf("%lld\n", qlonglong(residentKilobytes()));
    return 0;
}

// Child mode: a restart. The last run saved `cacheFile`; gcloud is silent.
// Prints the milliseconds from the start of this process to the list drawn.
int printFirstOpen(const QElapsedTimer &sinceStart, const QString &cacheFile, int projects);

qint64 residentMemoryOfChild(const QString &program, int projects)
{
    QProcess child;
    child.start(program, {QStringLiteral("--rss"), QString::number(projects)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        qFatal("child for %d projects failed", projects);
    return child.readAllStandardOutput().trimmed().toLongLong();
}

int printFirstOpen(const QElapsedTimer &sinceStart, const QString &cacheFile, int projects)
{
    QTemporaryDir directory;
    Preferences preferences(directory.filePath("corvel.conf"));
    SettingsStore settings(preferences);
    FavoritesStore favorites(preferences);
    RecentStore recents(preferences);
    ServiceAccountStore serviceAccounts(preferences);
    SilentExecutor executor;
    // User ADC credentials, as a signed-in developer has.
    const FixedReader reader(ADCState{ADCType::userCredentials, std::nullopt, std::nullopt, true});
    ProjectCache cache(cacheFile);
    AuthStateManager state(executor, reader, nullptr, favorites, recents, serviceAccounts,
                           settings);
    state.setProjectCache(&cache);
    SecretClipboard clipboard;
    PaintCounter paints;
    PopupView popup(state, clipboard, {});
    auto *list = popup.findChild<ProjectListView *>(QStringLiteral("otherList"));
    popup.installEventFilter(&paints);
    list->viewport()->installEventFilter(&paints);
    popup.show();
    auto reload = state.reload(); // what opening the popup starts
    while (list->model()->rowCount() < projects)
        QCoreApplication::processEvents();
    // Drawn: the first paint once the list is there.
    paints.paints = 0;
    while (paints.paints == 0)
        QCoreApplication::processEvents();
    std::printf("%.2f\n", sinceStart.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    std::_Exit(0); // gcloud has still not answered; nothing to wait for
}

struct Timings {
    std::vector<double> builds;
    std::vector<double> narrowing;
    std::vector<double> widening;
    double paintsPerKeystroke = 0;

    std::vector<double> keystrokes() const
    {
        std::vector<double> all = narrowing;
        all.insert(all.end(), widening.begin(), widening.end());
        return all;
    }
};

// The popup over a state with that many projects: built from nothing and
// shown until its project list has been drawn, eleven times; then one
// keystroke at a time in the filter, redraw included, typing a query that
// narrows the list step by step and deleting it again, five times.
Timings measure(int projects, PaintCounter &paintCounter)
{
    LoadedState loaded(projects);
    SecretClipboard clipboard;
    Timings timings;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto popup = std::make_unique<PopupView>(loaded.state, clipboard, [] {});
        paintCounter.target =
            popup->findChild<ProjectListView *>(QStringLiteral("otherList"))->viewport();
        paintCounter.targetPaints = 0;
        popup->show();
        settle();
        timings.builds.push_back(milliseconds(timer));
        if (paintCounter.targetPaints == 0)
            qFatal("the project list was not drawn");
    }
    paintCounter.target = nullptr;

    PopupView popup(loaded.state, clipboard, [] {});
    popup.show();
    settle();
    auto *filter = popup.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    filter->setFocus();
    const QString query = QStringLiteral("service-42");
    paintCounter.paints = 0;
    for (int round = 0; round < 5; ++round) {
        for (const QChar character : query) {
            QElapsedTimer timer;
            timer.start();
            typeKey(filter,
                    character.unicode() >= 'a' ? Qt::Key_A + (character.unicode() - 'a')
                                               : Qt::Key_0,
                    QString(character));
            settle();
            timings.narrowing.push_back(milliseconds(timer));
        }
        for (int i = 0; i < query.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            typeKey(filter, Qt::Key_Backspace, QString());
            settle();
            timings.widening.push_back(milliseconds(timer));
        }
    }
    if (!filter->text().isEmpty())
        qFatal("the filter did not empty again: \"%s\"", qPrintable(filter->text()));
    timings.paintsPerKeystroke = double(paintCounter.paints) / double(2 * 5 * query.size());
    return timings;
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--rss")
        return printResidentMemory(arguments.at(2).toInt());
    if (arguments.size() == 4 && arguments.at(1) == u"--first-open")
        return printFirstOpen(sinceStart, arguments.at(2), arguments.at(3).toInt());

    PaintCounter paintCounter;
    app.installEventFilter(&paintCounter);
    const Timings many = measure(manyProjects, paintCounter);
    const Timings few = measure(fewProjects, paintCounter);
    LoadedState loaded(manyProjects);

    // The list the last run saved, then five restarts that show it.
    QTemporaryDir cacheDirectory;
    const QString cacheFile = cacheDirectory.filePath(QStringLiteral("corvel/projects.json"));
    ProjectCache(cacheFile).save({.account = QStringLiteral("dev@example.com"),
                                  .fetchedAt = QDateTime::currentDateTimeUtc(),
                                  .projects = loaded.state.projects()});
    const auto firstOpen = [&](const QString &file, int projects) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--first-open"), file, QString::number(projects)});
            if (!child.waitForFinished(120000) || child.exitCode() != 0)
                qFatal("the first-open child failed");
            times.push_back(child.readAllStandardOutput().trimmed().toDouble());
        }
        return times;
    };
    const std::vector<double> firstOpens = firstOpen(cacheFile, manyProjects);
    // The same restart with nothing saved: what the start and an empty popup cost.
    const std::vector<double> emptyOpens =
        firstOpen(cacheDirectory.filePath(QStringLiteral("none.json")), 0);

    const qint64 fewKilobytes =
        residentMemoryOfChild(QCoreApplication::applicationFilePath(), fewProjects);
    const qint64 manyKilobytes =
        residentMemoryOfChild(QCoreApplication::applicationFilePath(), manyProjects);

    const auto worst = [](const std::vector<double> &values) {
        return *std::max_element(values.begin(), values.end());
    };
    std::printf("popup (offscreen), with %d projects beside the same popup with %d\n", manyProjects,
                fewProjects);
    std::printf("  first open to a drawn list: median %.1f ms, worst %.1f ms (target < 100 ms); "
                "with %d: %.1f ms\n",
                median(many.builds), worst(many.builds), fewProjects, median(few.builds));
    std::printf("  one keystroke in the filter to its repaint: median %.2f ms, worst %.2f ms "
                "(target < 16 ms); with %d: %.2f ms\n",
                median(many.keystrokes()), worst(many.keystrokes()), fewProjects,
                median(few.keystrokes()));
    std::printf(
        "    typing (list narrowing): median %.2f ms; deleting (list widening): median %.2f ms; "
        "%.1f widgets painted per keystroke\n",
        median(many.narrowing), median(many.widening), many.paintsPerKeystroke);
    std::printf("  resident memory: %lld kB with %d projects, %lld kB with %d projects; "
                "difference %lld kB (%.2f kB per project), ratio %.2f (target < 1.5)\n",
                qlonglong(manyKilobytes), manyProjects, qlonglong(fewKilobytes), fewProjects,
                qlonglong(manyKilobytes - fewKilobytes),
                double(manyKilobytes - fewKilobytes) / (manyProjects - fewProjects),
                double(manyKilobytes) / double(fewKilobytes));
    std::printf(
        "  first opening after a restart, 10,000 saved projects, gcloud silent: median "
        "%.1f ms, worst %.1f ms from the process start to the list drawn (target < 100 ms); "
        "with nothing saved: median %.1f ms\n",
        median(firstOpens), worst(firstOpens), median(emptyOpens));
    char measured[128], ratio[128];
    BenchReport::row("popup after a restart, 10,000 saved projects: process start to list drawn",
                     BenchReport::format(measured, "%.1f ms", median(firstOpens)), "under 100 ms",
                     BenchReport::format(ratio, "+%.1f ms over a start with nothing saved",
                                         median(firstOpens) - median(emptyOpens)));
    BenchReport::row("popup with 10,000 projects: first open to a drawn list",
                     BenchReport::format(measured, "%.1f ms", median(many.builds)), "under 100 ms",
                     BenchReport::format(ratio, "%.2fx the popup with 10 (%.1f ms)",
                                         median(many.builds) / median(few.builds),
                                         median(few.builds)));
    BenchReport::row("popup with 10,000 projects: one filter keystroke to its repaint",
                     BenchReport::format(measured, "%.2f ms", median(many.keystrokes())),
                     "under 16 ms",
                     BenchReport::format(ratio, "%.2fx the popup with 10 (%.2f ms)",
                                         median(many.keystrokes()) / median(few.keystrokes()),
                                         median(few.keystrokes())));
    BenchReport::row("popup resident memory, 10,000 projects",
                     BenchReport::format(measured, "%lld kB", qlonglong(manyKilobytes)),
                     "under 1.5x the popup with 10",
                     BenchReport::format(ratio, "%.2fx the popup with 10 (%lld kB)",
                                         double(manyKilobytes) / double(fewKilobytes),
                                         qlonglong(fewKilobytes)));
    return 0;
}
