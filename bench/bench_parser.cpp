// parseProjects on a 10,000-project list shaped like gcloud's own output
// (indented, with the keys gcloud prints), given the bytes gcloud printed (as
// the application has them) and given text, against a bare
// QJsonDocument::fromJson of the same bytes and simdjson's parse alone (no
// records built), which parseProjects uses: with one parser reused, as
// parseProjects does, and with a new parser each time.
#include "BenchReport.h"
#include "CLI/GCloudJSONParser.h"

#include <QElapsedTimer>
#include <QJsonDocument>

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

constexpr int projects = 10000;
constexpr int decoderCount = 5;
constexpr int repetitions = 25;
constexpr double targetMs = 5.0;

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

    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    // Each returns its own time. The list parseProjects returns is freed
    // after the clock stops: the state object keeps it until the next fetch.
    simdjson::dom::parser reusedParser;
    const std::function<double()> decoders[] = {
        [&] {
            QElapsedTimer timer;
            timer.start();
            const auto list = GCloudJSONParser::parseProjects(bytes);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!list)
                qFatal("parse failed");
            return ms;
        },
        [&] {
            QElapsedTimer timer;
            timer.start();
            const auto list = GCloudJSONParser::parseProjects(text);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!list)
                qFatal("parse failed");
            return ms;
        },
        [&] {
            return timeMs([&] {
                if (!QJsonDocument::fromJson(bytes).isArray())
                    qFatal("fromJson failed");
            });
        },
        [&] {
            return timeMs([&] {
                simdjson::dom::element document;
                if (reusedParser.parse(padded).get(document) != simdjson::SUCCESS ||
                    !document.is_array())
                    qFatal("simdjson failed");
            });
        },
        [&] {
            return timeMs([&] {
                // A parser of its own each time.
                simdjson::dom::parser simdjsonParser;
                simdjson::dom::element document;
                if (simdjsonParser.parse(padded).get(document) != simdjson::SUCCESS ||
                    !document.is_array())
                    qFatal("simdjson failed");
            });
        },
    };
    // Two ways: in rounds of five runs of one decoder (what a repeated parse
    // costs once the heap holds the memory it needs), and interleaved (each
    // run after the other two decoders, as in the application, where other
    // work runs between two fetches and the memory has to be faulted in again).
    // Rounds alternate, so a busy machine slows all alike; the minimum is the
    // figure least disturbed by other work.
    QList<double> repeated[decoderCount];
    QList<double> interleaved[decoderCount];
    for (int round = 0; round < repetitions / 5; ++round) {
        for (int decoder = 0; decoder < decoderCount; ++decoder) {
            for (int run = 0; run < 5; ++run)
                repeated[decoder] << decoders[decoder]();
        }
    }
    for (int run = 0; run < repetitions; ++run) {
        for (int decoder = 0; decoder < decoderCount; ++decoder)
            interleaved[decoder] << decoders[decoder]();
    }
    const char *names[] = {"parseProjects (bytes in)", "parseProjects (text in)",
                           "QJsonDocument::fromJson", "simdjson, parser reused",
                           "simdjson, new parser"};
    Timing warm[decoderCount], cold[decoderCount];
    std::printf("parseProjects on %d projects, %.2f MB of JSON (%d runs each, two ways)\n",
                projects, double(bytes.size()) / (1024.0 * 1024.0), repetitions);
    for (int decoder = 0; decoder < decoderCount; ++decoder) {
        warm[decoder] = summary(repeated[decoder]);
        cold[decoder] = summary(interleaved[decoder]);
        std::printf("  %-25s repeated: min %6.2f ms  median %6.2f ms   interleaved: min %6.2f ms  "
                    "median %6.2f ms\n",
                    names[decoder], warm[decoder].minimum, warm[decoder].median,
                    cold[decoder].minimum, cold[decoder].median);
    }
    std::printf("  target < %.0f ms: %s repeated, %s interleaved\n", targetMs,
                warm[0].minimum < targetMs ? "met" : "MISSED",
                cold[0].minimum < targetMs ? "met" : "MISSED");
    char measured[128], ratio[128];
    for (const auto &[figure, timing] :
         {std::pair{"parseProjects, 10,000 projects (3 MB), repeated", warm},
          std::pair{"parseProjects, 10,000 projects (3 MB), after other work", cold}}) {
        BenchReport::row(
            figure,
            BenchReport::format(measured, "%.1f ms (median %.1f)", timing[0].minimum,
                                timing[0].median),
            "under 5 ms, under 2.5x simdjson alone",
            BenchReport::format(ratio,
                                "%.2fx simdjson alone (%.1f ms reused, %.1f ms new parser), "
                                "%.2fx QJsonDocument (%.1f ms); text in %.1f ms",
                                timing[0].minimum / timing[3].minimum, timing[3].minimum,
                                timing[4].minimum, timing[0].minimum / timing[2].minimum,
                                timing[2].minimum, timing[1].minimum));
    }
    return 0;
}
