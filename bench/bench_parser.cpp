// parseProjects on a 10,000-project list shaped like gcloud's own output
// (indented, with the keys gcloud prints), against a bare
// QJsonDocument::fromJson of the same text.
#include "BenchReport.h"
#include "CLI/GCloudJSONParser.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int projects = 10000;
constexpr int repetitions = 25;
constexpr double targetMs = 30.0;

QString projectList()
{
    QString text = QStringLiteral("[\n");
    for (int i = 0; i < projects; ++i) {
        const QString id =
            QStringLiteral("corvel-bench-project-%1").arg(i, 5, 10, QLatin1Char('0'));
        text += QStringLiteral(R"(  {
    "createTime": "2021-03-%1T10:%2:00.000Z",
    "labels": {
      "team": "platform-%3"
    },
    "lifecycleState": "ACTIVE",
    "name": "Corvel Bench Project %4",
    "parent": {
      "id": "%5",
      "type": "folder"
    },
    "projectId": "%6",
    "projectNumber": "%7"
  })")
                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 17)
                    .arg(i)
                    .arg(100000000000LL + i % 97)
                    .arg(id)
                    .arg(400000000000LL + i);
        text += i + 1 < projects ? QStringLiteral(",\n") : QStringLiteral("\n");
    }
    return text + QStringLiteral("]\n");
}

struct Timing {
    double minimum = 0;
    double median = 0;
};

Timing summary(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

template <typename Work> double timeMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main()
{
    const QString text = projectList();
    const QByteArray bytes = text.toUtf8();

    const auto parsed = GCloudJSONParser::parseProjects(text);
    if (!parsed || parsed->size() != projects)
        qFatal("the generated list did not parse into %d projects", projects);

    // Interleaved, so a busy machine slows both alike; the minimum is the
    // figure least disturbed by other work.
    QList<double> parserTimes;
    QList<double> bareTimes;
    for (int i = 0; i < repetitions; ++i) {
        parserTimes << timeMs([&] {
            if (!GCloudJSONParser::parseProjects(text))
                qFatal("parse failed");
        });
        bareTimes << timeMs([&] {
            if (!QJsonDocument::fromJson(bytes).isArray())
                qFatal("fromJson failed");
        });
    }
    const Timing parser = summary(parserTimes);
    const Timing bare = summary(bareTimes);

    std::printf("parseProjects on %d projects, %.2f MB of JSON (%d interleaved runs each)\n",
                projects, double(bytes.size()) / (1024.0 * 1024.0), repetitions);
    std::printf("  QJsonDocument::fromJson   min %6.2f ms  median %6.2f ms\n", bare.minimum,
                bare.median);
    std::printf(
        "  parseProjects (text in)   min %6.2f ms  median %6.2f ms  (target < %.0f ms: %s)\n",
        parser.minimum, parser.median, targetMs, parser.minimum < targetMs ? "met" : "MISSED");
    std::printf("  ratio parseProjects/fromJson  min %.2f  median %.2f\n",
                parser.minimum / bare.minimum, parser.median / bare.median);
    char measured[128], ratio[128];
    BenchReport::row(
        "parseProjects, 10,000 projects (3 MB)",
        BenchReport::format(measured, "%.1f ms", parser.minimum), "under 30 ms",
        BenchReport::format(ratio, "%.2fx QJsonDocument::fromJson", parser.minimum / bare.minimum));
    return 0;
}
