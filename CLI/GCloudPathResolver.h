#pragma once

#include "CLI/GCloudPathResolving.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>

// Finds gcloud for a program started from the desktop, which does not inherit
// the search path of the user's interactive shell. Tries, in order: the user's
// own path, the search path of the user's login shell (so that the tray runs
// the gcloud a terminal runs, ~/bin/gcloud before /usr/bin/gcloud), well-known
// install locations, the SDK directory named in the shell start-up files, and
// finally the user's interactive shell itself. Only an absolute path is ever
// returned. The login shell is asked once, for its PATH; the folders on it
// and the other places are looked at on every call, so a gcloud installed
// while the program runs is found by the next call.
class GCloudPathResolver : public GCloudPathResolving {
public:
    // What the search depends on besides the custom path; tests substitute a
    // fake home, fake install locations and a fake shell.
    struct Environment {
        QString homeDirectory;
        // The SHELL variable; absent when the environment has none.
        std::optional<QString> shell;
        // Install locations in the order they are tried; a leading "~" is the home directory.
        QStringList candidates;
        // The login shell's PATH when known already (tests); absent: the
        // shell is asked at the first call.
        std::optional<QStringList> loginPath = std::nullopt;

        // The current user's home, $SHELL and the fixed candidates.
        static Environment ofCurrentUser();
    };

    // How long one shell lookup may take before the shell is killed: an
    // interactive start-up file that waits for something must not block
    // every later gcloud command.
    static constexpr std::chrono::milliseconds shellTimeout{5000};

    explicit GCloudPathResolver(std::optional<QString> customPath,
                                Environment environment = Environment::ofCurrentUser());

    std::expected<QString, AppError> resolve() const override;

    // A changed custom path applies from the next call on (any thread).
    void setCustomPath(const std::optional<QString> &customPath);
    std::optional<QString> customPath() const;

    // The login shell's PATH ("$SHELL -l -c 'printenv PATH'", within
    // shellTimeout), its absolute folders in order; empty when it cannot tell.
    static QStringList askLoginShellForPath(const std::optional<QString> &shell);

    // The well-known install locations, including the Debian/RPM package paths.
    static QStringList fixedCandidates();

    // A path from the root. Nothing else is ever run: a relative path names a
    // different file depending on the directory Corvel was started from.
    // Qt's resource paths (":/...") name no file on disk.
    static bool isAbsolutePath(const QString &path);
    // The platform's "may the current user execute this file" check; a
    // missing path, a directory or a relative path fails it.
    static bool isExecutableFile(const QString &path);

    // The gcloud path a start-up file line points at, after "~" expansion and
    // before the executable test; absent when the line names no SDK directory.
    static std::optional<QString> pathFromStartupLine(const QString &line,
                                                      const QString &homeDirectory);
    // The first executable path named in ~/.zshrc, ~/.zprofile, ~/.bash_profile,
    // ~/.bashrc or ~/.profile (in that order).
    static std::optional<QString> scanStartupFiles(const QString &homeDirectory);
    // Asks the user's shell ("which gcloud"), as interactive, login-interactive
    // and login shell in turn; each attempt is limited to shellTimeout. A
    // shell named by a relative path is not started.
    static std::optional<QString> askShell(const std::optional<QString> &shell);

private:
    QStringList loginPath() const;

    mutable std::mutex m_mutex;
    std::optional<QString> m_customPath;
    Environment m_environment;
    mutable std::once_flag m_loginPathAsked;
    mutable QStringList m_loginPath;
};
