// The start-up file scan of the path resolver, line by line on arbitrary text
// split the way the scan splits a file. A line names a gcloud path only when it
// holds the SDK's marker, the path always ends in the SDK's gcloud, and the
// home directory only replaces a leading "~".
#include "CLI/GCloudPathResolver.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString marker = QStringLiteral("google-cloud-sdk/path.");
    static const QString suffix = QStringLiteral("/google-cloud-sdk/bin/gcloud");
    static const QString home = QStringLiteral("/home/fuzz");
    static const QString otherHome = QStringLiteral("/var/other");
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : text.split(newline)) {
        const auto path = GCloudPathResolver::pathFromStartupLine(line, home);
        if (!line.contains(marker)) {
            check(!path);
            continue;
        }
        if (!path)
            continue;
        check(path->endsWith(suffix) && path->size() > suffix.size());
        // The SDK's directory comes from the text before the first marker.
        check(!path->chopped(suffix.size()).contains(marker));

        // Another home changes nothing but a leading "~".
        const auto elsewhere = GCloudPathResolver::pathFromStartupLine(line, otherHome);
        check(elsewhere.has_value());
        if (*elsewhere != *path)
            check(path->startsWith(home) && elsewhere->startsWith(otherHome) &&
                  path->mid(home.size()) == elsewhere->mid(otherHome.size()));
    }
    return 0;
}
