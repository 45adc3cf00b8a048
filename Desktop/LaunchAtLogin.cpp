#include "Desktop/LaunchAtLogin.h"

#include "Models/LocalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QString desktopFileName = QStringLiteral(CORVEL_APP_ID ".desktop");
// Versions before the reverse-DNS desktop id wrote corvel.desktop; such an
// entry still starts Corvel with the session, and counts as the setting.
const QString oldDesktopFileName = QStringLiteral("corvel.desktop");
const QString mainGroup = QStringLiteral("[Desktop Entry]");
const QString autostartKey = QStringLiteral("X-GNOME-Autostart-enabled");
const QString hiddenKey = QStringLiteral("Hidden");

// The same entry as the shipped desktop file, for a Corvel that was never
// installed (run from its build tree); %1 is the Exec value.
const QString builtInDesktopEntry = QStringLiteral("[Desktop Entry]\n"
                                                   "Type=Application\n"
                                                   "Name=Corvel\n"
                                                   "GenericName=gcloud Context Switcher\n"
                                                   "Comment=Show and switch the active gcloud "
                                                   "configuration, account and project\n"
                                                   "Exec=%1\n"
                                                   "Icon=com.tarnwick.Corvel\n"
                                                   "Terminal=false\n"
                                                   "StartupNotify=false\n"
                                                   "Categories=Development;\n"
                                                   "Keywords=gcloud;Google Cloud;GCP;\n");

bool isGroupHeader(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// The key of a "Key=Value" line (locale suffix included), or "" for anything else.
QString keyOf(const QString &line)
{
    if (line.trimmed().startsWith(u'#'))
        return {};
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

QString valueOf(const QString &line)
{
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

// The lines of the main group of a desktop file.
QStringList mainGroupLines(const QString &text)
{
    QStringList lines;
    bool inMainGroup = false;
    for (const QString &line : text.split(u'\n')) {
        if (isGroupHeader(line))
            inMainGroup = line.trimmed() == mainGroup;
        else if (inMainGroup)
            lines.append(line);
    }
    return lines;
}

// Read as gcloud's files are (LocalFile): a FIFO or a huge file where the
// entry should be is no entry, at once.
std::optional<QString> readFile(const QString &path)
{
    const auto bytes = LocalFile::read(path);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

// A file worth copying: its main group says what to run.
bool isLaunchable(const QString &desktopEntry)
{
    const QStringList lines = mainGroupLines(desktopEntry);
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString &line) { return keyOf(line) == QStringLiteral("Exec"); });
}

QString autostartDirectory()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart/");
}

// An entry that exists and is not switched off in place.
bool startsWithSession(const QString &path)
{
    const std::optional<QString> text = readFile(path);
    if (!text)
        return false;
    for (const QString &line : mainGroupLines(*text)) {
        const QString key = keyOf(line);
        if (key == hiddenKey && valueOf(line) == QStringLiteral("true"))
            return false;
        if (key == autostartKey && valueOf(line) == QStringLiteral("false"))
            return false;
    }
    return true;
}

std::expected<void, AppError> removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        return std::unexpected(AppError::unknown(
            QStringLiteral("Could not remove %1: %2").arg(path, file.errorString())));
    return {};
}

} // namespace

bool LaunchAtLogin::isSupported() const
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

QString LaunchAtLogin::entryPath()
{
    return autostartDirectory() + desktopFileName;
}

QString LaunchAtLogin::oldEntryPath()
{
    return autostartDirectory() + oldDesktopFileName;
}

bool LaunchAtLogin::isEnabled() const
{
    return startsWithSession(entryPath()) || startsWithSession(oldEntryPath());
}

std::expected<void, AppError> LaunchAtLogin::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        const auto removed = removeFile(path);
        if (!removed)
            return removed;
        return removeFile(oldEntryPath());
    }

    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory))
        return std::unexpected(
            AppError::unknown(QStringLiteral("Could not create the folder %1").arg(directory)));
    QSaveFile file(path);
    const QByteArray content = autostartEntry(sourceDesktopEntry()).toUtf8();
    // Unbuffered, so that a short write fails here: a buffered QSaveFile
    // commits whatever part of the entry reached the disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(content) != content.size() || !file.commit())
        return std::unexpected(AppError::unknown(
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString())));
    // Both entries would start Corvel twice, and the second start opens the popup.
    return removeFile(oldEntryPath());
}

QString LaunchAtLogin::sourceDesktopEntry()
{
    QStringList candidates;
    const QString installed =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFileName);
    if (!installed.isEmpty())
        candidates.append(installed);
    // An installation under a prefix that is not among the XDG data directories.
    if (QCoreApplication::instance())
        candidates.append(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../share/applications/") + desktopFileName);
    for (const QString &candidate : candidates) {
        if (const std::optional<QString> text = readFile(candidate); text && isLaunchable(*text))
            return *text;
    }

    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QStringLiteral("corvel");
    return builtInDesktopEntry.arg(quotedExecArgument(executable));
}

QString LaunchAtLogin::autostartEntry(const QString &desktopEntry)
{
    QStringList lines = desktopEntry.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QStringList result;
    bool inMainGroup = false;
    // Ends the main group: the autostart key goes after its last non-blank line.
    const auto closeMainGroup = [&] {
        qsizetype insertAt = result.size();
        while (insertAt > 0 && result[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        result.insert(insertAt, autostartKey + QStringLiteral("=true"));
        inMainGroup = false;
    };

    for (const QString &line : std::as_const(lines)) {
        if (isGroupHeader(line)) {
            if (inMainGroup)
                closeMainGroup();
            inMainGroup = line.trimmed() == mainGroup;
        } else if (inMainGroup) {
            const QString key = keyOf(line);
            if (key == autostartKey || key == hiddenKey)
                continue;
        }
        result.append(line);
    }
    if (inMainGroup)
        closeMainGroup();
    return result.join(u'\n') + u'\n';
}

QString LaunchAtLogin::quotedExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    if (std::any_of(argument.begin(), argument.end(),
                    [](QChar c) { return reserved.contains(c); })) {
        quoted.clear();
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted = u'"' + quoted + u'"';
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    // The value-level escapes, applied to the text after quoting.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'\n', QStringLiteral("\\n"));
    quoted.replace(u'\t', QStringLiteral("\\t"));
    quoted.replace(u'\r', QStringLiteral("\\r"));
    return quoted;
}
