// The start-up file scan of the path resolver, line by line on arbitrary text
// split the way the scan splits a file. A line names a gcloud path only when it
// holds the SDK's marker; the path always ends in the SDK's gcloud; what comes
// before that is a tail of the text before the marker, with a leading "~" or
// "~name" replaced by the home directory of exactly that user.
#include "CLI/GCloudPathResolver.h"

#include <QRegularExpression>

#include <pwd.h>

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The home of the user with exactly this name.
std::optional<QString> homeOf(const QString &userName)
{
    const QByteArray name = userName.toLocal8Bit();
    const passwd *entry = getpwnam(name.constData());
    if (!entry || !entry->pw_dir || QByteArray(entry->pw_name) != name)
        return std::nullopt;
    return QString::fromLocal8Bit(entry->pw_dir);
}

// Whether the directory is some tail of the text, taken as it is or with its
// leading "~" expanded.
bool isTailOf(const QString &text, const QString &directory, const QString &home)
{
    for (qsizetype start = 0; start < text.size(); ++start) {
        const QString tail = text.mid(start);
        if (!tail.startsWith(QLatin1Char('~'))) {
            if (tail == directory)
                return true;
            continue;
        }
        qsizetype slash = tail.indexOf(QLatin1Char('/'));
        if (slash < 0)
            slash = tail.size();
        const QString userName = tail.mid(1, slash - 1);
        const auto userHome = userName.isEmpty() ? std::optional(home) : homeOf(userName);
        if (userHome && !userHome->isEmpty() ? directory == *userHome + tail.mid(slash)
                                             : directory == tail)
            return true;
    }
    return false;
}

// The text without its trailing blanks, tabs and other space separators.
QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() &&
           (text.back() == QLatin1Char('\t') || text.back().category() == QChar::Separator_Space))
        text.chop(1);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString marker = QStringLiteral("google-cloud-sdk/path.");
    static const QString suffix = QStringLiteral("/google-cloud-sdk/bin/gcloud");
    static const QString home = QStringLiteral("/home/fuzz");
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : text.split(newline)) {
        const auto path = GCloudPathResolver::pathFromStartupLine(line, home);
        const qsizetype markerAt = line.indexOf(marker);
        if (markerAt < 0) {
            check(!path);
            continue;
        }
        if (!path)
            continue;
        check(path->endsWith(suffix) && path->size() > suffix.size());
        check(isTailOf(withoutTrailingSpace(line.left(markerAt)), path->chopped(suffix.size()),
                       home));
    }
    return 0;
}
