#include "Corvel/SingleInstance.h"
#include "support/OtherLocalUser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The test runs itself as a second process to play another Corvel, or
// another user's process.
constexpr const char *childModeVariable = "CORVEL_SINGLE_INSTANCE_CHILD";
// An empty value makes a child in one of the instance modes choose its directory by itself.
constexpr const char *childDirectoryVariable = "CORVEL_SINGLE_INSTANCE_DIR";

// Output to a pipe is held back until a buffer fills. Without the flush, a parent waiting for
// "ready" would wait in vain while the child sits in its event loop.
void say(const QByteArray &line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}

// Holds the lock of directory and answers "ok" on its socket to whoever
// connects, as someone who wanted to take the user's place would.
int runImpostor(QCoreApplication &app, const QString &directory)
{
    QLockFile lock(directory + "/corvel.lock");
    // A timeout of 0 means one attempt without waiting. Codes 3 and 4 tell a failed lock from a
    // failed listen.
    if (!lock.tryLock(0))
        return 3;
    QLocalServer server;
    // Without this option the socket could admit only the impostor's own user, and a connection
    // from the tested Corvel would fail before it was noticed.
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    // A socket file left by an earlier run would make listen() fail.
    QLocalServer::removeServer(directory + "/corvel.socket");
    if (!server.listen(directory + "/corvel.socket"))
        return 4;
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            socket->write("ok\n");
            socket->flush();
            // The test looks for this word to learn that someone has talked to the impostor.
            say("contacted");
        }
    });
    // Printed only once the lock is held and the socket listens, so a parent that sees it can rely
    // on both.
    say("ready");
    return app.exec();
}

// Sends "show" and 20 MB more without a newline; prints how much of it the
// instance let through before it dropped the connection.
int runFlood(QCoreApplication &app, const QString &directory)
{
    QLocalSocket socket;
    socket.connectToServer(directory + "/corvel.socket");
    if (!socket.waitForConnected(3000))
        return 3;
    qint64 written = 0;
    // Counts what has been handed to the system, not what write() accepted. The latter would be
    // the full 20 MB at once, as the socket buffers it.
    QObject::connect(&socket, &QLocalSocket::bytesWritten,
                     [&written](qint64 bytes) { written += bytes; });
    bool reported = false;
    const auto report = [&] {
        // A dropped connection can raise both signals connected below. Only the first of them
        // reports.
        if (std::exchange(reported, true))
            return;
        say("dropped after " + QByteArray::number(written));
        app.exit(0);
    };
    QObject::connect(&socket, &QLocalSocket::disconnected, &app, report);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &app, report);
    socket.write("show" + QByteArray(20 * 1024 * 1024, 'A'));
    // Gives up after 10 seconds with a different line, so an instance that never drops the client
    // is not mistaken for one that does.
    QTimer::singleShot(10000, &app, [&] {
        say("still connected after " + QByteArray::number(written));
        app.exit(5);
    });
    return app.exec();
}

// The helper modes return early; all others start a real instance. Its exit code is 0 when it
// handed over, 1 when it failed and 2 when it got a role that its mode did not expect, such as a
// "second" that became primary.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = qEnvironmentVariable(childModeVariable);
    const QString directory = qEnvironmentVariable(childDirectoryVariable);
    if (mode == u"lock-only") {
        // Holds the lock but never answers, like an instance that hangs.
        QLockFile lock(directory + "/corvel.lock");
        if (!lock.tryLock(0))
            return 3;
        say("ready");
        return app.exec();
    }
    if (mode == u"impostor")
        return runImpostor(app, directory);
    if (mode == u"flood")
        return runFlood(app, directory);

    // Without a directory, the instance chooses its own as Corvel does.
    SingleInstance instance(directory.isEmpty() ? std::nullopt : std::optional(directory));
    // Connected before start(), so that no activation can slip by unprinted.
    QObject::connect(&instance, &SingleInstance::activationRequested, [] { say("activated"); });
    const SingleInstance::Role role = instance.start();
    if (mode == u"primary" && role == SingleInstance::Role::primary) {
        // The path is printed so that the parent can check which directory the instance chose.
        say("ready " + instance.lockFilePath().toLocal8Bit());
        return app.exec();
    }
    if (role == SingleInstance::Role::handedOver)
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
    return role == SingleInstance::Role::failed ? 1 : 2;
}

// Reads a child's output as it comes.
class ChildOutput {
public:
    // Only a reference is kept, so the process must outlive this object.
    explicit ChildOutput(QProcess &child) : m_child(child) {}
    bool contains(const QByteArray &text)
    {
        // Each read empties the process buffer, so everything seen is collected. The search can
        // then be repeated, and it finds a text that arrived in two pieces.
        m_seen += m_child.readAllStandardOutput();
        return m_seen.contains(text);
    }
    QByteArray all()
    {
        m_seen += m_child.readAllStandardOutput();
        return m_seen;
    }

private:
    QProcess &m_child;
    QByteArray m_seen;
};

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT
private:
    // Shared by several tests, so a test must not leave a held lock or a foreign file behind for
    // the next.
    QTemporaryDir m_dir;

    static QProcessEnvironment childEnvironment(const QString &mode, const QString &directory)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childModeVariable, mode);
        environment.insert(childDirectoryVariable, directory);
        return environment;
    }

    // Starts a child in the given mode and waits until it holds the lock.
    void startChild(QProcess &child, const QString &mode)
    {
        child.setProcessEnvironment(childEnvironment(mode, m_dir.path()));
        // Error output goes straight to the test's own, so a child's failure message appears in
        // the log.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // A "second" child prints no "ready"; it hands over and ends, so there is nothing to wait
        // for. For the others, the output read here is consumed and cannot be read again by the
        // caller.
        if (mode != u"second")
            QTRY_VERIFY((output += child.readAllStandardOutput()).contains("ready"));
    }

    static void stop(QProcess &child)
    {
        // The child gets no chance to clean up. Waiting afterwards makes sure that it is gone
        // before its QProcess is destroyed.
        child.kill();
        child.waitForFinished();
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void laterStartHandsOverToTheRunningOne()
    {
        SingleInstance first(m_dir.path());
        QCOMPARE(first.start(), SingleInstance::Role::primary);
        QVERIFY(QFileInfo::exists(first.lockFilePath()));
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        // Two rounds, to show that the first instance keeps listening after it has served one
        // hand-over.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QProcess second;
            startChild(second, "second");
            // Our event loop must run for the first instance to answer.
            QTRY_COMPARE(second.state(), QProcess::NotRunning);
            // Checked before the exit code, which means nothing if the process crashed.
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.exitCode(), 0);
            QTRY_COMPARE(activation.count(), attempt);
        }
    }

    void staleLockOfAKilledInstanceIsRecovered()
    {
        QProcess killed;
        startChild(killed, "primary");
        ::kill(pid_t(killed.processId()), SIGKILL);
        // SIGKILL runs no destructors, and the process must be gone before its lock can be taken
        // for stale.
        QVERIFY(killed.waitForFinished());
        // The lock file and the socket file are left behind.
        QVERIFY(QFileInfo::exists(m_dir.filePath("corvel.lock")));

        SingleInstance next(m_dir.path());
        QCOMPARE(next.start(), SingleInstance::Role::primary);
        QSignalSpy activation(&next, &SingleInstance::activationRequested);
        // Being primary shows that the lock was taken over. This start shows the same for the
        // socket, as it has to reach the new instance.
        QProcess second;
        startChild(second, "second");
        QTRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(activation.count(), 1);
    }

    void runningInstanceThatDoesNotAnswerIsReportedNotAwaited()
    {
        QProcess hung;
        // Holds the lock without ever opening a socket.
        startChild(hung, "lock-only");

        SingleInstance next(m_dir.path());
        QElapsedTimer timer;
        timer.start();
        // It may neither become primary, as the lock is held, nor claim to have handed over, as
        // nobody answered.
        QCOMPARE(next.start(), SingleInstance::Role::failed);
        // The two seconds are slack for a slow machine. The point is that start() gives up by
        // itself.
        QVERIFY(std::chrono::milliseconds(timer.elapsed()) <
                SingleInstance::answerTimeout + std::chrono::seconds(2));
        QCOMPARE(next.errorString(),
                 QStringLiteral("another Corvel is running but does not answer"));
        stop(hung);
    }

    void primaryOfAnotherDirectoryIsIndependent()
    {
        // Both instances live in this one process, so what separates them is the directory alone.
        QTemporaryDir other;
        SingleInstance a(m_dir.path());
        SingleInstance b(other.path());
        QCOMPARE(a.start(), SingleInstance::Role::primary);
        QCOMPARE(b.start(), SingleInstance::Role::primary);
    }

    // A client that sends too much, or nothing, is dropped; it holds neither
    // memory nor the instance, and the real corvel still gets through.
    void oversizedAndIdleClientsAreDroppedWhileARealSecondCorvelHandsOver()
    {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QCOMPARE(first.start(), SingleInstance::Role::primary);
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        QProcess flood;
        // Started by hand because startChild uses the shared directory and waits for "ready", a
        // word that this mode never prints.
        flood.setProcessEnvironment(childEnvironment("flood", runtime.path()));
        flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        flood.start(QCoreApplication::applicationFilePath(), {});
        ChildOutput floodOutput(flood);
        // Shorter than the child's own 10 seconds, and "still connected after" does not contain
        // the text. The instance reads the flood while this macro runs the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(floodOutput.contains("dropped after "), 8000);
        // Whatever the kernel buffers at most, not the 20 MB.
        const qint64 taken = floodOutput.all().split(' ').last().trimmed().toLongLong();
        // The line reads like "dropped after 200000", so the last word is the count. The limit is
        // generous, but far enough below 20 MB to show that the instance did not take it all.
        QVERIFY2(taken < 4 * 1024 * 1024, floodOutput.all().constData());

        // More idle clients than the instance serves at once: the surplus is
        // dropped at once, the rest when their time is up.
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        // Four more than there are places. They connect and send nothing.
        for (int i = 0; i < SingleInstance::maxClients + 4; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(first.socketPath());
            QVERIFY(idle.back()->waitForConnected(1000));
        }
        const auto stillConnected = [&] {
            return std::count_if(idle.begin(), idle.end(), [](const auto &socket) {
                return socket->state() == QLocalSocket::ConnectedState;
            });
        };
        // Exactly the four surplus clients go. The others keep their places for now.
        QTRY_COMPARE(stillConnected(), SingleInstance::maxClients);
        // Started after the surplus is gone, so a little later than the first idle client
        // connected. The 200 ms allowed below make up for that.
        QElapsedTimer sinceIdle;
        sinceIdle.start();

        // The real corvel, while the idle clients still hold every place.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Leads the real program to the directory where the first instance already listens.
        environment.insert("XDG_RUNTIME_DIR", runtime.path());
        // Lets the graphical program run on a machine without a display.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("CORVEL_PREFERENCES_FILE", runtime.filePath("corvel.conf"));
        QProcess corvel;
        corvel.setProcessEnvironment(environment);
        corvel.setProcessChannelMode(QProcess::ForwardedChannels);
        corvel.start(QStringLiteral(CORVEL_BINARY), {});
        QVERIFY(corvel.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(stillConnected(), 0,
                                  int(SingleInstance::requestDeadline.count()) + 2000);
        // The lower bound: idle clients are dropped by their deadline and not thrown out early
        // when someone else wants a place.
        QVERIFY2(sinceIdle.elapsed() >= SingleInstance::requestDeadline.count() - 200,
                 qPrintable(QString::number(sinceIdle.elapsed())));
        // The second Corvel may have had to wait for a free place, so it gets its full answer
        // timeout and 10 seconds more.
        QTRY_COMPARE_WITH_TIMEOUT(corvel.state(), QProcess::NotRunning,
                                  int(SingleInstance::answerTimeout.count()) + 10000);
        QCOMPARE(corvel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(corvel.exitCode(), 0);
        // The one activation is the real Corvel's. The flood also began with "show", but never
        // ended the line.
        QCOMPARE(activation.count(), 1);
        // waitForFinished() returns false for a process that has already ended, so it is called
        // only when the child still runs.
        if (flood.state() != QProcess::NotRunning)
            QVERIFY(flood.waitForFinished());

        // Anything but the one message is dropped unanswered.
        for (const QByteArray &message : {QByteArray("hide\n"), QByteArray("show\nshow\n"),
                                          QByteArray("SHOW\n"), QByteArray("\n")}) {
            // The match is exact: "SHOW" fails by its case, and "show" sent twice fails although
            // its first line is right.
            QLocalSocket client;
            client.connectToServer(first.socketPath());
            QVERIFY(client.waitForConnected(1000));
            client.write(message);
            QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
            QCOMPARE(client.readAll(), QByteArray());
        }
        // Still the one from before, so none of the four messages activated the instance.
        QCOMPARE(activation.count(), 1);
    }

    // Another user shares the machine and prepares every shared place the
    // lock or the socket could be looked for in: the user's Corvel neither
    // fails to start nor talks to theirs.
    void anotherUserCannotStopOrHijackTheInstance()
    {
        OtherLocalUser other;
        SKIP_WITHOUT_OTHER_USER(other);
        // This binary may sit where they cannot enter (a clone in root's home).
        const std::expected<QString, QString> theirProgram =
            other.runnableCopy(QCoreApplication::applicationFilePath());
        if (!theirProgram)
            QSKIP(qPrintable(theirProgram.error()));
        QTemporaryDir shared; // plays /tmp
        QTemporaryDir cache;  // the user's own cache directory
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
        const QString theirRuntime = shared.filePath("runtime-theirs");
        // Where Qt puts a runtime directory without XDG_RUNTIME_DIR.
        const QString oldFallback = shared.filePath(
            QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
        QCOMPARE(other.run(QStringLiteral("mkdir -m 0777 '%1' && mkdir -m 0700 '%2'")
                               .arg(theirRuntime, oldFallback)),
                 0);
        // The place Corvel falls back to cannot be prepared by them.
        const QString fallback = cache.filePath("corvel/runtime-" + QSysInfo::machineHostName());
        QVERIFY(other.run(QStringLiteral("mkdir -p '%1' 2>/dev/null").arg(fallback)) != 0);

        // Their processes hold the lock and answer on the socket in both
        // shared places: the runtime directory they offer and /tmp.
        struct Impostor {
            QProcess process;
            ChildOutput output{process};
        };
        std::vector<std::unique_ptr<Impostor>> impostors;
        for (const QString &place : {theirRuntime, shared.path()}) {
            auto impostor = std::make_unique<Impostor>();
            impostor->process.setProcessEnvironment(childEnvironment("impostor", place));
            impostor->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            other.start(impostor->process, *theirProgram, {});
            QVERIFY(impostor->process.waitForStarted());
            QTRY_VERIFY(impostor->output.contains("ready"));
            impostors.push_back(std::move(impostor));
        }

        QProcessEnvironment environment = childEnvironment("primary", QString());
        environment.insert("XDG_RUNTIME_DIR", theirRuntime);
        environment.insert("XDG_CACHE_HOME", cache.path());
        environment.insert("TMPDIR", shared.path());
        QProcess primary;
        primary.setProcessEnvironment(environment);
        primary.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        primary.start(QCoreApplication::applicationFilePath(), {});
        ChildOutput primaryOutput(primary);
        QTRY_VERIFY_WITH_TIMEOUT(primaryOutput.contains("ready"), 10000);
        QCOMPARE(primaryOutput.all().trimmed(), "ready " + fallback.toLocal8Bit() + "/corvel.lock");
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(fallback).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QCOMPARE(status.st_uid, ::geteuid());

        environment.insert(childModeVariable, "second");
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QCoreApplication::applicationFilePath(), {});
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(primaryOutput.contains("activated"));
        for (const auto &impostor : impostors) {
            QVERIFY(!impostor->output.contains("contacted"));
            stop(impostor->process);
        }
        stop(primary);
    }

    // What belongs to someone else is named as such, and not mistaken for a
    // Corvel that does not answer.
    void aDirectoryOrLockOfAnotherUserIsRefusedWithAClearMessage()
    {
        OtherLocalUser other;
        SKIP_WITHOUT_OTHER_USER(other);
        QTemporaryDir place;
        const QString theirs = place.filePath("theirs");
        QVERIFY(QDir().mkdir(theirs));
        // Giving a file to another user takes privileges that an ordinary account does not have.
        QVERIFY(::chown(QFile::encodeName(theirs).constData(), other.uid(), other.gid()) == 0);
        QVERIFY(::chmod(QFile::encodeName(theirs).constData(), 0700) == 0);
        SingleInstance inTheirDirectory(theirs);
        QCOMPARE(inTheirDirectory.start(), SingleInstance::Role::failed);
        // The message names the path and the owner, so that it is not confused with the report of
        // a Corvel that does not answer.
        QCOMPARE(inTheirDirectory.errorString(),
                 QStringLiteral("%1 belongs to another user (uid %2); Corvel keeps its lock and "
                                "socket only in a directory of your own")
                     .arg(theirs)
                     .arg(other.uid()));

        const QString lock = m_dir.filePath("corvel.lock");
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as QLockFile lays it out: process id, program, host. Process 1 is running on any
        // Unix system and the host is this one, so the lock cannot pass for a stale one.
        file.write("1\ncorvel\n" + QSysInfo::machineHostName().toLocal8Bit() + "\n");
        file.close();
        QVERIFY(::chown(QFile::encodeName(lock).constData(), other.uid(), other.gid()) == 0);
        // The directory is the user's own this time. Only the lock file inside it is foreign.
        SingleInstance withTheirLock(m_dir.path());
        QCOMPARE(withTheirLock.start(), SingleInstance::Role::failed);
        QCOMPARE(withTheirLock.errorString(),
                 QStringLiteral("the lock file %1 belongs to another user (uid %2); remove it to "
                                "start Corvel")
                     .arg(lock)
                     .arg(other.uid()));
        // The directory is shared with the other tests, and the foreign lock would stop any
        // instance started there.
        QFile::remove(lock);
    }
};

// Written out instead of using a test macro, because the same program also serves as the child.
// The mode is checked first, as each process may create only one application object.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childModeVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
