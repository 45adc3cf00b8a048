#include "Corvel/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

// The test runs itself as a second process to play another Corvel.
constexpr const char *childModeVariable = "CORVEL_SINGLE_INSTANCE_CHILD";
constexpr const char *childDirectoryVariable = "CORVEL_SINGLE_INSTANCE_DIR";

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
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    SingleInstance instance(directory);
    const SingleInstance::Role role = instance.start();
    if (mode == u"primary" && role == SingleInstance::Role::primary) {
        std::puts("ready");
        std::fflush(stdout);
        return app.exec();
    }
    if (role == SingleInstance::Role::handedOver)
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(instance.errorString()));
    return role == SingleInstance::Role::failed ? 1 : 2;
}

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Starts a child in the given mode and waits until it holds the lock.
    void startChild(QProcess &child, const QString &mode)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childModeVariable, mode);
        environment.insert(childDirectoryVariable, m_dir.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        if (mode != u"second")
            QTRY_VERIFY((output += child.readAllStandardOutput()).contains("ready"));
    }

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void laterStartHandsOverToTheRunningOne()
    {
        SingleInstance first(m_dir.path());
        QCOMPARE(first.start(), SingleInstance::Role::primary);
        QVERIFY(QFileInfo::exists(first.lockFilePath()));
        QSignalSpy activation(&first, &SingleInstance::activationRequested);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            QProcess second;
            startChild(second, "second");
            // Our event loop must run for the first instance to answer.
            QTRY_COMPARE(second.state(), QProcess::NotRunning);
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
        QVERIFY(killed.waitForFinished());
        // The lock file and the socket file are left behind.
        QVERIFY(QFileInfo::exists(m_dir.filePath("corvel.lock")));

        SingleInstance next(m_dir.path());
        QCOMPARE(next.start(), SingleInstance::Role::primary);
        QSignalSpy activation(&next, &SingleInstance::activationRequested);
        QProcess second;
        startChild(second, "second");
        QTRY_COMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(activation.count(), 1);
    }

    void runningInstanceThatDoesNotAnswerIsReportedNotAwaited()
    {
        QProcess hung;
        startChild(hung, "lock-only");

        SingleInstance next(m_dir.path());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(next.start(), SingleInstance::Role::failed);
        QVERIFY(std::chrono::milliseconds(timer.elapsed()) <
                SingleInstance::answerTimeout + std::chrono::seconds(2));
        QCOMPARE(next.errorString(),
                 QStringLiteral("another Corvel is running but does not answer"));
        hung.kill();
        hung.waitForFinished();
    }

    void primaryOfAnotherDirectoryIsIndependent()
    {
        QTemporaryDir other;
        SingleInstance a(m_dir.path());
        SingleInstance b(other.path());
        QCOMPARE(a.start(), SingleInstance::Role::primary);
        QCOMPARE(b.start(), SingleInstance::Role::primary);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childModeVariable))
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SingleInstance.moc"
