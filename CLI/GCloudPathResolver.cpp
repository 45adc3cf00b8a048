#include "CLI/GCloudPathResolver.h"

#include "CLI/TildeExpansion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

bool isHorizontalSpace(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

QString trimHorizontalSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Every Unicode line separator ends a line, so "\r\n" yields an extra empty
// line, which names nothing.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(newline);
}

// Runs the shell once; the trimmed output when it exited 0 within the limit
// and printed valid UTF-8.
std::optional<QString> runShell(const QString &shell, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A session of its own: the shell cannot take over a terminal, and on a
    // timeout everything it started is killed with it.
    process.setChildProcessModifier([] { setsid(); });
#endif
    process.start(shell, arguments);
    if (!process.waitForFinished(int(GCloudPathResolver::shellTimeout.count()))) {
        if (process.state() == QProcess::NotRunning)
            return std::nullopt; // could not be started
#ifdef Q_OS_UNIX
        ::kill(-pid_t(process.processId()), SIGKILL);
#endif
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const QByteArray output = process.readAllStandardOutput();
    if (!output.isValidUtf8())
        return std::nullopt;
    const QString trimmed = QString::fromUtf8(output).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

GCloudPathResolver::Environment GCloudPathResolver::Environment::ofCurrentUser()
{
    std::optional<QString> shell;
    if (qEnvironmentVariableIsSet("SHELL"))
        shell = qEnvironmentVariable("SHELL");
    return {.homeDirectory = QDir::homePath(), .shell = shell, .candidates = fixedCandidates()};
}

GCloudPathResolver::GCloudPathResolver(std::optional<QString> customPath, Environment environment)
    : m_customPath(std::move(customPath)), m_environment(std::move(environment))
{
}

QStringList GCloudPathResolver::fixedCandidates()
{
    return {
        QStringLiteral("~/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("~/Documents/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("~/Downloads/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("~/Desktop/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("/usr/local/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("/opt/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("/opt/homebrew/bin/gcloud"),
        QStringLiteral("/opt/homebrew/share/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("/usr/local/bin/gcloud"),
        QStringLiteral("/usr/local/Caskroom/google-cloud-sdk/latest/google-cloud-sdk/bin/gcloud"),
        QStringLiteral("/snap/google-cloud-cli/current/bin/gcloud"),
        // Debian, Ubuntu and RPM packages; without these every command on such
        // a machine would fall through to starting the user's shell.
        QStringLiteral("/usr/bin/gcloud"),
        QStringLiteral("/usr/lib/google-cloud-sdk/bin/gcloud"),
    };
}

bool GCloudPathResolver::isAbsolutePath(const QString &path)
{
    return !path.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(path);
}

bool GCloudPathResolver::isExecutableFile(const QString &path)
{
    if (!isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void GCloudPathResolver::setCustomPath(const std::optional<QString> &customPath)
{
    const std::lock_guard lock(m_mutex);
    m_customPath = customPath;
}

std::optional<QString> GCloudPathResolver::customPath() const
{
    const std::lock_guard lock(m_mutex);
    return m_customPath;
}

QStringList GCloudPathResolver::loginPath() const
{
    std::call_once(m_loginPathAsked, [this] {
        m_loginPath = m_environment.loginPath ? *m_environment.loginPath
                                              : askLoginShellForPath(m_environment.shell);
    });
    return m_loginPath;
}

QStringList GCloudPathResolver::askLoginShellForPath(const std::optional<QString> &shell)
{
    if (!shell || !isAbsolutePath(*shell))
        return {};
    // printenv is a program, so every shell (fish too) prints PATH the same
    // way; a greeting of a start-up file comes before it: the last line counts.
    const auto output = runShell(
        *shell, {QStringLiteral("-l"), QStringLiteral("-c"), QStringLiteral("printenv PATH")});
    if (!output)
        return {};
    QStringList folders;
    for (const QString &folder : output->split(u'\n').constLast().split(u':')) {
        // An empty entry or "." means the current directory: never that.
        if (isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders;
}

std::expected<QString, AppError> GCloudPathResolver::resolve() const
{
    // The user's own choice is taken literally, without "~" expansion (so
    // "~/bin/gcloud" is relative, and passed over like any relative path).
    if (const std::optional<QString> custom = customPath(); custom && isExecutableFile(*custom))
        return *custom;
    for (const QString &folder : loginPath()) {
        const QString path = folder + QStringLiteral("/gcloud");
        if (isExecutableFile(path))
            return path;
    }
    for (const QString &candidate : m_environment.candidates) {
        const QString path = TildeExpansion::expand(candidate, m_environment.homeDirectory);
        if (isExecutableFile(path))
            return path;
    }
    if (auto path = scanStartupFiles(m_environment.homeDirectory))
        return *path;
    if (auto path = askShell(m_environment.shell))
        return *path;
    return std::unexpected(AppError::gcloudNotFound());
}

std::optional<QString> GCloudPathResolver::pathFromStartupLine(const QString &line,
                                                               const QString &homeDirectory)
{
    // The SDK installer sources "<sdk>/google-cloud-sdk/path.<shell>.inc".
    static const QString marker = QStringLiteral("google-cloud-sdk/path.");
    const qsizetype markerAt = line.indexOf(marker);
    if (markerAt < 0)
        return std::nullopt;
    const QString prefix = trimHorizontalSpace(line.left(markerAt));

    // The SDK's parent directory starts after the quote that opens the
    // path, else after the blank that separates it from the command.
    QString parent;
    qsizetype quoteAt = prefix.lastIndexOf(QLatin1Char('\''));
    if (quoteAt < 0)
        quoteAt = prefix.lastIndexOf(QLatin1Char('"'));
    if (quoteAt >= 0)
        parent = prefix.mid(quoteAt + 1);
    if (parent.isEmpty()) {
        const qsizetype blankAt = prefix.lastIndexOf(QLatin1Char(' '));
        if (blankAt >= 0)
            parent = prefix.mid(blankAt + 1);
    }
    if (parent.isEmpty())
        return std::nullopt;
    return TildeExpansion::expand(parent + QStringLiteral("/google-cloud-sdk/bin/gcloud"),
                                  homeDirectory);
}

std::optional<QString> GCloudPathResolver::scanStartupFiles(const QString &homeDirectory)
{
    static const QStringList startupFiles = {
        QStringLiteral("/.zshrc"),  QStringLiteral("/.zprofile"), QStringLiteral("/.bash_profile"),
        QStringLiteral("/.bashrc"), QStringLiteral("/.profile"),
    };
    for (const QString &name : startupFiles) {
        QFile file(homeDirectory + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        if (!content.isValidUtf8())
            continue;
        for (const QString &line : splitLines(QString::fromUtf8(content))) {
            const auto path = pathFromStartupLine(line, homeDirectory);
            if (path && isExecutableFile(*path))
                return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> GCloudPathResolver::askShell(const std::optional<QString> &shell)
{
    const QString program = shell.value_or(QStringLiteral("/bin/zsh"));
    // A bare name would be looked up on the search path; $SHELL is a full path.
    if (!isAbsolutePath(program))
        return std::nullopt;
    const QString which = QStringLiteral("which gcloud");
    const QList<QStringList> attempts = {
        {QStringLiteral("-i"), QStringLiteral("-c"), which},
        {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("-c"), which},
        {QStringLiteral("-l"), QStringLiteral("-c"), which},
    };
    for (const QStringList &arguments : attempts) {
        // The output is taken whole: a greeting or a second line fails the test.
        const auto output = runShell(program, arguments);
        if (output && isExecutableFile(*output))
            return output;
    }
    return std::nullopt;
}
