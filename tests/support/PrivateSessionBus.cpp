/*
 * Gives a test its own session bus by replacing the process with dbus-run-session, which runs the
 * same command line again. An environment variable marks that second run, so ensure() returns at
 * once there.
 */
#include "PrivateSessionBus.h"

#include <QByteArray>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *marker = "CORVEL_PRIVATE_SESSION_BUS";

} // namespace

namespace PrivateSessionBus {

void ensure(int argc, char **argv)
{
    if (isActive())
        return;
    const QByteArray runner = QStandardPaths::findExecutable("dbus-run-session").toLocal8Bit();
    if (runner.isEmpty() || QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        return;

    // Set before execv because the new process image inherits the environment; without it the
    // second run would re-execute itself again, without end.
    setenv(marker, "1", 1);
    // `test -v` becomes `dbus-run-session -- test -v`; the `--` keeps the test's options from
    // being taken as dbus-run-session's own.
    std::vector<char *> arguments{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(runner.constData(), arguments.data());
    unsetenv(marker); // exec failed: run on, and let the tests skip
}

bool isActive()
{
    // The marker alone is not enough: a bus address must be set as well.
    return qEnvironmentVariable(marker) == u"1" &&
           qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

QString unavailableReason()
{
    return QStringLiteral("no private D-Bus session: dbus-run-session or dbus-daemon is missing "
                          "(Debian package dbus)");
}

} // namespace PrivateSessionBus
