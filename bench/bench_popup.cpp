// The popup with a long project list, offscreen.
//
//   bench_popup
//
// With 10,000 projects in the state: building the popup from nothing and
// showing it (first paint included); one keystroke in the project filter,
// redraw included; and the resident memory of a process showing the popup
// with 10,000 projects against one showing it with 10 (each measured in a
// fresh child process of this program).

#include "BenchReport.h"
#include "CLI/GCloudConfigReading.h"
#include "CLI/GCloudExecutor.h"
#include "Corvel/SecretClipboard.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/FavoritesStore.h"
#include "GCloudStateManager/Preferences.h"
#include "GCloudStateManager/RecentStore.h"
#include "GCloudStateManager/ServiceAccountStore.h"
#include "GCloudStateManager/SettingsStore.h"
#include "TarnwickUI/PopupView.h"
#include "TarnwickUI/ProjectListView.h"

#include <QApplication>
#include <QCoroTask>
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
        m_listing = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }

    QCoro::Task<std::expected<GCloudResult, AppError>> execute(GCloudCommand command) override
    {
        co_return GCloudResult{
            0, command.kind() == GCloudCommand::Kind::listProjects ? m_listing : QString(), {}};
    }

private:
    QString m_listing;
};

// One configuration, one account, user ADC credentials.
class FixedReader : public GCloudConfigReading {
public:
    std::expected<ActiveConfigName, AppError> readActiveConfigName() const override
    {
        return ActiveConfigName{{QStringLiteral("default"), ValueSource::configuration}, false};
    }
    std::expected<ConfigProperties, AppError> readConfigProperties(const QString &) const override
    {
        return ConfigProperties{
            QStringLiteral("team-service-42"), QStringLiteral("dev@example.com"), {}, {}, {}};
    }
    std::expected<QStringList, AppError> readAllConfigNames() const override
    {
        return QStringList{"default"};
    }
    std::expected<std::optional<ConfigProperties>, AppError> readLegacyProperties() const override
    {
        return std::nullopt;
    }
    std::expected<ConfigProperties, AppError> readInstallationProperties() const override
    {
        return ConfigProperties{};
    }
    ConfigProperties readEnvironmentProperties() const override { return {}; }
    std::expected<ADCState, AppError> readADCState() const override
    {
        return ADCState{ADCType::userCredentials, std::nullopt, std::nullopt, true};
    }
    std::expected<QStringList, AppError> readAuthenticatedAccounts() const override
    {
        return QStringList{"dev@example.com"};
    }
    QString configDirectory() const override { return QStringLiteral("/nonexistent"); }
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
    FixedReader reader;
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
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

qint64 residentMemoryOfChild(const QString &program, int projects)
{
    QProcess child;
    child.start(program, {QStringLiteral("--rss"), QString::number(projects)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        qFatal("child for %d projects failed", projects);
    return child.readAllStandardOutput().trimmed().toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--rss")
        return printResidentMemory(arguments.at(2).toInt());

    LoadedState loaded(manyProjects);
    SecretClipboard clipboard;
    PaintCounter paintCounter;
    app.installEventFilter(&paintCounter);

    // Build from nothing and show, first paint included.
    std::vector<double> builds;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto popup = std::make_unique<PopupView>(loaded.state, clipboard, [] {});
        popup->show();
        settle();
        builds.push_back(milliseconds(timer));
    }

    // One keystroke in the filter, layout and redraw included: type a query
    // that narrows the list step by step, then delete it again.
    PopupView popup(loaded.state, clipboard, [] {});
    popup.show();
    settle();
    auto *filter = popup.findChild<QLineEdit *>(QStringLiteral("searchEdit"));
    filter->setFocus();
    const QString query = QStringLiteral("service-42");
    std::vector<double> narrowing, widening;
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
            narrowing.push_back(milliseconds(timer));
        }
        for (int i = 0; i < query.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            typeKey(filter, Qt::Key_Backspace, QString());
            settle();
            widening.push_back(milliseconds(timer));
        }
    }
    if (!filter->text().isEmpty())
        qFatal("the filter did not empty again: \"%s\"", qPrintable(filter->text()));
    const double paintsPerKeystroke = double(paintCounter.paints) / double(2 * 5 * query.size());
    std::vector<double> all = narrowing;
    all.insert(all.end(), widening.begin(), widening.end());

    const qint64 few = residentMemoryOfChild(QCoreApplication::applicationFilePath(), fewProjects);
    const qint64 many =
        residentMemoryOfChild(QCoreApplication::applicationFilePath(), manyProjects);

    std::printf("popup with %d projects (offscreen)\n", manyProjects);
    std::printf(
        "  build and show, first paint included: median %.1f ms, worst %.1f ms (target < 100 ms)\n",
        median(builds), *std::max_element(builds.begin(), builds.end()));
    std::printf("  one keystroke in the filter, redraw included: median %.2f ms, worst %.2f ms "
                "(target < 16 ms)\n",
                median(all), *std::max_element(all.begin(), all.end()));
    std::printf(
        "    typing (list narrowing): median %.2f ms; deleting (list widening): median %.2f ms; "
        "%.1f widgets painted per keystroke\n",
        median(narrowing), median(widening), paintsPerKeystroke);
    std::printf("  resident memory: %lld kB with %d projects, %lld kB with %d projects; "
                "difference %lld kB (%.2f kB per project), ratio %.2f\n",
                qlonglong(many), manyProjects, qlonglong(few), fewProjects, qlonglong(many - few),
                double(many - few) / (manyProjects - fewProjects), double(many) / double(few));
    char measured[128], ratio[128];
    BenchReport::row("popup with 10,000 projects: build and show",
                     BenchReport::format(measured, "%.1f ms", median(builds)), "under 100 ms", "-");
    BenchReport::row("popup with 10,000 projects: one filter keystroke",
                     BenchReport::format(measured, "%.2f ms", median(all)), "under 16 ms", "-");
    BenchReport::row("popup resident memory, 10,000 projects",
                     BenchReport::format(measured, "%lld kB", qlonglong(many)),
                     "beside the popup with 10",
                     BenchReport::format(ratio, "%.2fx the popup with 10 (%lld kB)",
                                         double(many) / double(few), qlonglong(few)));
    return 0;
}
