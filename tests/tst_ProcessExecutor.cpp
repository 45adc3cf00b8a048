#include "CLI/GCloudPathResolver.h"
#include "CLI/OutputTail.h"
#include "CLI/ProcessExecutor.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TempGCloudDir.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <source_location>
#include <vector>

using namespace std::chrono_literals;

#include <csignal>
#include <sys/types.h>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(GCloudCommand)

namespace {

using Outcome = std::expected<GCloudResult, AppError>;

const QString standIn = QStringLiteral(CORVEL_FIXTURES_DIR "/fake-gcloud");

// Answers every lookup with the same path (the stand-in by default), and
// records on which threads lookups ran and how many overlapped.
class StubResolver : public GCloudPathResolving {
public:
    explicit StubResolver(std::expected<QString, AppError> answer = standIn,
                          std::chrono::milliseconds delay = 0ms)
        : m_answer(std::move(answer)), m_delay(delay)
    {
    }

    std::expected<QString, AppError> resolve() const override
    {
        const int now = ++running;
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        {
            QMutexLocker lock(&m_mutex);
            m_threads.insert(QThread::currentThread());
        }
        QThread::msleep(static_cast<unsigned long>(m_delay.count()));
        --running;
        return m_answer;
    }

    QSet<QThread *> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

    mutable std::atomic<int> running{0};
    mutable std::atomic<int> maxRunning{0};

private:
    std::expected<QString, AppError> m_answer;
    std::chrono::milliseconds m_delay;
    mutable QMutex m_mutex;
    mutable QSet<QThread *> m_threads;
};

class RecordingHandler : public BrowserAuthHandler {
public:
    void handleAuthURL(const QUrl &url) override
    {
        QMutexLocker lock(&m_mutex);
        m_urls << url.toString(QUrl::FullyEncoded);
    }
    QStringList urls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_urls;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_urls;
};

// The real gcloud takes seconds to start on a busy machine.
constexpr std::chrono::milliseconds runLimit = 30s;

Outcome run(ProcessExecutor &executor, const GCloudCommand &command,
            const std::source_location where = std::source_location::current())
{
    return awaitTask(executor.execute(command), runLimit, where);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                   : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// Points the stand-in at a scenario script written into dir.
void useScenario(ScopedEnvironment &environment, const QTemporaryDir &dir, const QByteArray &script)
{
    const QString path = dir.filePath("scenario.sh");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script);
    environment.set("FAKE_GCLOUD_SCENARIO", path.toUtf8());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the stand-in's "pattern" helper writes.
QByteArray pattern(qsizetype bytes)
{
    const QByteArray line = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ=\n";
    return line.repeated(bytes / line.size() + 1).left(bytes);
}

// The process id a stand-in run wrote with its "pidfile" helper, once it has.
std::optional<pid_t> pidIn(const QString &path)
{
    bool ok = false;
    const pid_t pid = pid_t(readFile(path).trimmed().toInt(&ok));
    return ok ? std::optional(pid) : std::nullopt;
}

bool isAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0;
}

} // namespace

class tst_ProcessExecutor : public QObject {
    Q_OBJECT
private slots:
    void lookupsRunOffTheMainThreadOneAtATime();
    void missingGCloudFailsTheCall();
    void launchFailure_data();
    void launchFailure();
    void argumentsReachTheChildVerbatim_data();
    void argumentsReachTheChildVerbatim();
    void environmentAndStandardInput();
    void exitStatusAndOutput_data();
    void exitStatusAndOutput();
    void outputAsBytesWhenAsked_data();
    void outputAsBytesWhenAsked();
    void largeOutputOnBothStreamsComesBack();
    void grandchildHoldingThePipesDoesNotDelayCompletion();
    void signInUrlWatching_data();
    void signInUrlWatching();
    void signInRunDoesNotBlockAnotherRun();
    void manyRunsAtOnceEachGetTheirOwnResult();
    void runCompletesAfterTheExecutorIsGone();
    void runsAreLoggedWithoutTheirOutput_data();
    void runsAreLoggedWithoutTheirOutput();
    void missingGCloudIsLogged();
    void timeLimitStopsARunThatDoesNotAnswer();
    void childIgnoringTheStopIsKilled();
    void cancellationStopsARun();
    void quittingStopsWaitingRunsAndLetsWritesFinish();

    void realGCloudVersion();
    void realGCloudSetProject();
    void realGCloudDeleteMissingConfiguration();
    void realGCloudSignInUrl();

private:
    QTemporaryDir m_dir;
};

void tst_ProcessExecutor::lookupsRunOffTheMainThreadOneAtATime()
{
    ScopedEnvironment environment;
    environment.set("FAKE_GCLOUD_STDOUT", "ok");
    const auto resolver = std::make_shared<StubResolver>(standIn, 100ms);
    ProcessExecutor executor(resolver);

    std::vector<QCoro::Task<Outcome>> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(executor.execute(GCloudCommand::version()));
    for (auto &pending : runs)
        QCOMPARE(awaitTask(pending, runLimit), Outcome(GCloudResult{0, "ok", ""}));
    QCOMPARE(resolver->maxRunning.load(), 1);
    QVERIFY(!resolver->threads().contains(QThread::currentThread()));
}

void tst_ProcessExecutor::missingGCloudFailsTheCall()
{
    ProcessExecutor executor(
        std::make_shared<StubResolver>(std::unexpected(AppError::gcloudNotFound())));
    QCOMPARE(run(executor, GCloudCommand::version()),
             Outcome(std::unexpected(AppError::gcloudNotFound())));
}

void tst_ProcessExecutor::runsAreLoggedWithoutTheirOutput_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expectedWarning");

    QTest::newRow("success: detail only") << 0 << QString();
    QTest::newRow("failure: a warning with gcloud's error line")
        << 1
        << "gcloud auth print-identity-token failed with exit status 1 after * ms: "
           "ERROR: (gcloud.auth.print-identity-token) Reauthentication failed.";
}

void tst_ProcessExecutor::runsAreLoggedWithoutTheirOutput()
{
    QFETCH(int, exitCode);
    QFETCH(QString, expectedWarning);
    // An identity token on standard output, even when gcloud then fails.
    const QString token = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl");
    ScopedEnvironment environment;
    environment.set("FAKE_GCLOUD_STDOUT", token.toUtf8() + "\n");
    environment.set("FAKE_GCLOUD_STDERR",
                    "ERROR: (gcloud.auth.print-identity-token) Reauthentication failed.\n"
                    "Please run:\n\n  $ gcloud auth login\n");
    environment.set("FAKE_GCLOUD_EXIT", QByteArray::number(exitCode));
    ProcessExecutor executor(std::make_shared<StubResolver>());

    LogCapture capture;
    const auto outcome = run(executor, GCloudCommand::printIdentityToken());
    QVERIFY(outcome.has_value());
    QCOMPARE(outcome->stdOut, token + "\n");

    QVERIFY2(!capture.anyContains(token), qPrintable(capture.all()));
    const QStringList debug = capture.texts("corvel.gcloud", QtDebugMsg);
    QVERIFY2(!debug.isEmpty() && debug.first().startsWith("running " + standIn),
             qPrintable(capture.all()));
    const QStringList warnings = capture.texts("corvel.gcloud", QtWarningMsg);
    if (expectedWarning.isEmpty()) {
        QVERIFY2(warnings.isEmpty(), qPrintable(capture.all()));
    } else {
        QCOMPARE(warnings.size(), 1);
        // The time it took varies.
        QString withoutTime = warnings.first();
        withoutTime.replace(QRegularExpression(QStringLiteral(" after \\d+ ms")),
                            QStringLiteral(" after * ms"));
        QCOMPARE(withoutTime, expectedWarning);
    }
}

void tst_ProcessExecutor::missingGCloudIsLogged()
{
    ProcessExecutor executor(
        std::make_shared<StubResolver>(std::unexpected(AppError::gcloudNotFound())));
    LogCapture capture;
    QVERIFY(!run(executor, GCloudCommand::listProjects()).has_value());
    QCOMPARE(capture.texts("corvel.gcloud", QtWarningMsg),
             QStringList{"gcloud projects list --format=json --sort-by=projectId not run: " +
                         AppError::gcloudNotFound().errorDescription()});
}

void tst_ProcessExecutor::launchFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("no such file") << m_dir.filePath("missing/gcloud");
    QTest::newRow("not executable")
        << QStringLiteral(CORVEL_FIXTURES_DIR "/../tst_ProcessExecutor.cpp");
    QTest::newRow("a directory") << m_dir.path();
}

void tst_ProcessExecutor::launchFailure()
{
    QFETCH(QString, program);
    ProcessExecutor executor(std::make_shared<StubResolver>(program));
    const auto outcome = run(executor, GCloudCommand::version());
    QVERIFY(!outcome.has_value());
    const auto *failure = outcome.error().as<AppError::CommandFailed>();
    QVERIFY(failure);
    QCOMPARE(failure->exitCode, -1);
    QVERIFY2(failure->stderrText.startsWith("Failed to launch process: "),
             qPrintable(failure->stderrText));
    QVERIFY(failure->stderrText.size() > QString("Failed to launch process: ").size());
    QVERIFY(outcome.error().errorDescription().startsWith(
        "gcloud command failed (exit -1): Failed to launch process: "));
}

void tst_ProcessExecutor::argumentsReachTheChildVerbatim_data()
{
    QTest::addColumn<GCloudCommand>("command");
    QTest::newRow("blank inside a payload") << GCloudCommand::setProject("my project");
    QTest::newRow("empty last argument") << GCloudCommand::clearQuotaProject();
    QTest::newRow("shell characters stay text") << GCloudCommand::setAccount("$(touch x); `id` *");
    QTest::newRow("joined flag") << GCloudCommand::getConfigProperties(QString("default"));
}

void tst_ProcessExecutor::argumentsReachTheChildVerbatim()
{
    QFETCH(GCloudCommand, command);
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, "dump_run '" + dir.filePath("run").toUtf8() + "'\n");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    QCOMPARE(run(executor, command), Outcome(GCloudResult{0, "", ""}));

    QStringList received = QString::fromUtf8(readFile(dir.filePath("run/argv"))).split(QChar(0));
    received.removeLast(); // after the last argument's terminator
    QCOMPARE(received, GCloudCommands::arguments(command));
}

void tst_ProcessExecutor::environmentAndStandardInput()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    environment.set("GOOGLE_APPLICATION_CREDENTIALS", "/tmp/key.json");
    environment.set("CORVEL_TEST_VALUE", "a b=c\nd\te");
    useScenario(environment, dir, "dump_run '" + dir.filePath("run").toUtf8() + "'\n");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    QCOMPARE(run(executor, GCloudCommand::version()), Outcome(GCloudResult{0, "", ""}));

    QStringList received = QString::fromUtf8(readFile(dir.filePath("run/environ"))).split(QChar(0));
    received.removeLast();
    QStringList expected = QProcessEnvironment::systemEnvironment().toStringList();
    expected.removeIf(
        [](const QString &entry) { return entry.startsWith("GOOGLE_APPLICATION_CREDENTIALS="); });
    QCOMPARE(expected.size() + 1, QProcessEnvironment::systemEnvironment().toStringList().size());
    received.sort();
    expected.sort();
    QCOMPARE(received, expected);
    QVERIFY(received.contains("CORVEL_TEST_VALUE=a b=c\nd\te"));

    QCOMPARE(readFile(dir.filePath("run/stdin")), QByteArray("eof\n"));
}

void tst_ProcessExecutor::exitStatusAndOutput_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdOut");
    QTest::addColumn<QString>("stdErr");
    QTest::newRow("non-zero exit is a result, error text intact")
        << QByteArray("out $'partial\\n'; err $'ERROR: (gcloud) it failed.\\n'; exit 1") << 1
        << "partial\n"
        << "ERROR: (gcloud) it failed.\n";
    QTest::newRow("killed by a signal: the signal number")
        << QByteArray("out 'before'; kill -KILL $$") << 9 << "before"
        << "";
    QTest::newRow("invalid UTF-8 empties that stream only")
        << QByteArray("err_bytes 'caf\\xe9'; out 'fine'; exit 3") << 3 << "fine"
        << "";
    QTest::newRow("text is not trimmed") << QByteArray("out $'  \\n\\u00e9t\\u00e9 \\n\\n'") << 0
                                         << QString::fromUtf8("  \nété \n\n") << "";
}

void tst_ProcessExecutor::exitStatusAndOutput()
{
    QFETCH(QByteArray, scenario);
    QFETCH(int, exitCode);
    QFETCH(QString, stdOut);
    QFETCH(QString, stdErr);
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, scenario);
    ProcessExecutor executor(std::make_shared<StubResolver>());
    QCOMPARE(run(executor, GCloudCommand::version()),
             Outcome(GCloudResult{exitCode, stdOut, stdErr}));
}

void tst_ProcessExecutor::outputAsBytesWhenAsked_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("UTF-8, as printed") << QByteArray("out $'[\"\u00e9t\u00e9\"]\n'")
                                       << QByteArray("[\"\xc3\xa9t\xc3\xa9\"]\n") << false;
    QTest::newRow("not UTF-8: kept and flagged")
        << QByteArray("printf '%b' 'caf\xe9'") << QByteArray("caf\xe9") << true;
}

void tst_ProcessExecutor::outputAsBytesWhenAsked()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, invalid);
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, scenario + "; err 'note'");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    RunOptions options;
    options.keepsOutputBytes = true;
    QCOMPARE(awaitTask(executor.execute(GCloudCommand::version(), options), runLimit),
             Outcome(GCloudResult{0, QString(), QStringLiteral("note"), invalid, bytes}));
}

void tst_ProcessExecutor::largeOutputOnBothStreamsComesBack()
{
    const qsizetype outBytes = 20 * 1024 * 1024;
    const qsizetype errBytes = 5 * 1024 * 1024;
    QTemporaryDir dir;
    ScopedEnvironment environment;
    // Both streams at once, so neither may wait for the other to be read.
    useScenario(environment, dir,
                QStringLiteral("pattern stderr %1 & pattern stdout %2; wait")
                    .arg(errBytes)
                    .arg(outBytes)
                    .toUtf8());
    ProcessExecutor executor(std::make_shared<StubResolver>());
    const auto outcome = run(executor, GCloudCommand::listProjects());
    QVERIFY(outcome.has_value());
    const GCloudResult &result = *outcome;
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.stdOut.size(), outBytes);
    QVERIFY(result.stdOut == QLatin1StringView(pattern(outBytes)));
    // Standard error is only shown: its start and its end, and how much is
    // left out between them.
    const QByteArray err = pattern(errBytes);
    const qsizetype kept = OutputTail::headBytes;
    QByteArray expected = err.left(kept);
    if (!expected.endsWith('\n'))
        expected += '\n';
    expected += "[... " + QByteArray::number(errBytes - kept - OutputTail::tailBytes) +
                " bytes left out ...]\n" + err.right(OutputTail::tailBytes);
    QCOMPARE(result.stdErr, QString::fromLatin1(expected));
}

void tst_ProcessExecutor::grandchildHoldingThePipesDoesNotDelayCompletion()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    // The grandchild keeps both pipes open for two seconds after gcloud exits;
    // if the run waited for end of stream, its text would be in the result.
    useScenario(environment, dir, "out $'before\\n'; err 'warn'; linger 2 late; exit 4");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    QCOMPARE(run(executor, GCloudCommand::listProjects()),
             Outcome(GCloudResult{4, "before\n", "warn"}));
}

void tst_ProcessExecutor::signInUrlWatching_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<GCloudCommand>("command");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("stdErr");

    const QString url =
        "https://accounts.google.com/o/oauth2/auth?client_id=abc&redirect_uri=https%3A%2F%2Fx";
    const QByteArray oneChunk =
        "err $'Go to the following link:\\n\\n    " + url.toUtf8() + "\\tthen sign in\\n'; exit 1";
    const QString oneChunkText = "Go to the following link:\n\n    " + url + "\tthen sign in\n";
    const auto login = GCloudCommand::applicationDefaultLogin();

    QTest::newRow("one chunk: one call, the URL ends at white space")
        << oneChunk << login << true << QStringList{url} << oneChunkText;
    QTest::newRow("the impersonating sign-in is watched too")
        << oneChunk << GCloudCommand::adcLoginWithImpersonation("sa@p.iam") << true
        << QStringList{url} << oneChunkText;
    QTest::newRow("other commands are not watched")
        << oneChunk << GCloudCommand::version() << true << QStringList{} << oneChunkText;
    QTest::newRow("without a handler the sign-in runs unwatched")
        << oneChunk << login << false << QStringList{} << oneChunkText;

    // Chunks are separated by pauses, so each is read on its own.
    QTest::newRow("split across chunks, then twice in one chunk")
        << QByteArray(
               "err $'Go to:\\n    https://accounts.google.com/o/oauth2/auth?client_id=abc'; pause "
               "0.5\n"
               "err $'&state=xyz\\n\\n'; pause 0.5\n"
               "err $'Again: https://accounts.google.com/o/oauth2/auth?client_id=abc&state=xyz or "
               "https://accounts.google.com/o/oauth2/auth?other\\n'\n")
        << login << true
        << QStringList{"https://accounts.google.com/o/oauth2/auth?client_id=abc",
                       "https://accounts.google.com/o/oauth2/auth?client_id=abc&state=xyz"}
        << "Go to:\n    https://accounts.google.com/o/oauth2/auth?client_id=abc&state=xyz\n\n"
           "Again: https://accounts.google.com/o/oauth2/auth?client_id=abc&state=xyz or "
           "https://accounts.google.com/o/oauth2/auth?other\n";
    QTest::newRow("a chunk ending inside a character is not examined")
        << QByteArray(
               "err_bytes 'https://accounts.google.com/o/oauth2/auth?x=1 caf\\xc3'; pause 0.5\n"
               "err_bytes '\\xa9\\n'\n")
        << login << true << QStringList{}
        << QString::fromUtf8("https://accounts.google.com/o/oauth2/auth?x=1 café\n");
    QTest::newRow("other hosts and schemes are not the sign-in URL")
        << QByteArray("err $'https://accounts.google.com.evil.test/o/oauth2/auth?x '\n"
                      "err $'http://accounts.google.com/o/oauth2/auth?x\\n'")
        << login << true << QStringList{}
        << "https://accounts.google.com.evil.test/o/oauth2/auth?x "
           "http://accounts.google.com/o/oauth2/auth?x\n";
    QTest::newRow("an invalid URL is not handed over")
        << QByteArray("err $'https://accounts.google.com/o/oauth2/auth?x=%zz\\n'") << login << true
        << QStringList{} << "https://accounts.google.com/o/oauth2/auth?x=%zz\n";
}

void tst_ProcessExecutor::signInUrlWatching()
{
    QFETCH(QByteArray, scenario);
    QFETCH(GCloudCommand, command);
    QFETCH(bool, withHandler);
    QFETCH(QStringList, urls);
    QFETCH(QString, stdErr);
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, scenario);
    const auto handler = std::make_shared<RecordingHandler>();
    ProcessExecutor executor(std::make_shared<StubResolver>(), withHandler ? handler : nullptr);
    const auto outcome = run(executor, command);
    QVERIFY(outcome.has_value());
    QCOMPARE(outcome->stdErr, stdErr);
    QCOMPARE(handler->urls(), urls);
}

void tst_ProcessExecutor::signInRunDoesNotBlockAnotherRun()
{
    QTemporaryDir dir;
    const QString release = dir.filePath("signed-in");
    ScopedEnvironment environment;
    useScenario(environment, dir,
                "case \"$1\" in\n"
                "auth) err $'Go to:\\n    https://accounts.google.com/o/oauth2/auth?wait=1\\n'\n"
                "      wait_for '" +
                    release.toUtf8() +
                    "' 30; err 'done'; exit 1;;\n"
                    "*) out '{\"ok\":true}';;\n"
                    "esac\n");
    const auto handler = std::make_shared<RecordingHandler>();
    ProcessExecutor executor(std::make_shared<StubResolver>(), handler);

    auto signIn = executor.execute(GCloudCommand::applicationDefaultLogin());
    auto version = executor.execute(GCloudCommand::version());
    QCOMPARE(awaitTask(version, runLimit), Outcome(GCloudResult{0, "{\"ok\":true}", ""}));
    QTRY_COMPARE(handler->urls(), QStringList{"https://accounts.google.com/o/oauth2/auth?wait=1"});
    QVERIFY(!signIn.isReady());

    QFile(release).open(QIODevice::WriteOnly);
    const Outcome finished = awaitTask(signIn, runLimit);
    QVERIFY(finished.has_value());
    QCOMPARE(finished->exitCode, 1);
    QVERIFY(finished->stdErr.endsWith("\ndone"));
}

void tst_ProcessExecutor::manyRunsAtOnceEachGetTheirOwnResult()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, "pause 0.$((RANDOM % 3)); out \"$4\"; err \"$4\" \"$4\"");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    std::vector<QCoro::Task<Outcome>> runs;
    for (int i = 0; i < 30; ++i)
        runs.push_back(executor.execute(GCloudCommand::setProject(QString("p%1").arg(i))));
    for (size_t i = 0; i < runs.size(); ++i) {
        const QString id = QString("p%1").arg(i);
        QCOMPARE(awaitTask(runs[i], runLimit), Outcome(GCloudResult{0, id, id + id}));
    }
}

void tst_ProcessExecutor::runCompletesAfterTheExecutorIsGone()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir, "pause 0.3; out done");
    auto executor =
        std::make_unique<ProcessExecutor>(std::make_shared<StubResolver>(standIn, 50ms));
    auto pending = executor->execute(GCloudCommand::version());
    executor.reset();
    QCOMPARE(awaitTask(pending, runLimit), Outcome(GCloudResult{0, "done", ""}));
}

void tst_ProcessExecutor::timeLimitStopsARunThatDoesNotAnswer()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    ScopedEnvironment environment;
    useScenario(environment, dir, "pidfile '" + pidFile.toUtf8() + "'; exec sleep 600");
    ProcessExecutor executor(std::make_shared<StubResolver>());

    QElapsedTimer timer;
    timer.start();
    auto pending = executor.execute(GCloudCommand::listProjects(), RunOptions{.timeLimit = 300ms});
    QTRY_VERIFY(pidIn(pidFile).has_value());
    QCOMPARE(awaitTask(pending, runLimit),
             Outcome(std::unexpected(AppError::timedOut("gcloud projects list", 1))));
    QVERIFY(timer.elapsed() >= 300);
    QVERIFY(!isAlive(*pidIn(pidFile)));
    QCOMPARE(executor.runningChildren(), 0);
    QCOMPARE(AppError::timedOut("gcloud projects list", 1).errorDescription(),
             "gcloud projects list did not answer within 1 seconds and was stopped.");

    // A run that answers in time is not touched.
    useScenario(environment, dir, "pause 0.1; out '[]'");
    QCOMPARE(run(executor, GCloudCommand::listProjects()), Outcome(GCloudResult{0, "[]", ""}));
    auto inTime = executor.execute(GCloudCommand::listProjects(), {.timeLimit = 5s});
    QCOMPARE(awaitTask(inTime, runLimit), Outcome(GCloudResult{0, "[]", ""}));
}

void tst_ProcessExecutor::childIgnoringTheStopIsKilled()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    ScopedEnvironment environment;
    useScenario(environment, dir,
                "trap '' TERM; pidfile '" + pidFile.toUtf8() + "'; while :; do pause 0.05; done");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    QElapsedTimer timer;
    timer.start();
    auto pending =
        executor.execute(GCloudCommand::printIdentityToken(), RunOptions{.timeLimit = 200ms});
    const auto outcome = awaitTask(pending, runLimit);
    QCOMPARE(outcome,
             Outcome(std::unexpected(AppError::timedOut("gcloud auth print-identity-token", 1))));
    QVERIFY(timer.elapsed() >= (200ms + ProcessExecutor::killGrace).count());
    QVERIFY(!isAlive(*pidIn(pidFile)));
}

void tst_ProcessExecutor::cancellationStopsARun()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("pid");
    const QString record = dir.filePath("record");
    ScopedEnvironment environment;
    environment.set("FAKE_GCLOUD_RECORD", record.toUtf8());
    useScenario(environment, dir,
                "pidfile '" + pidFile.toUtf8() +
                    "'; err $'Go to:\n    https://accounts.google.com/o/oauth2/auth?x=1\n'; "
                    "exec sleep 600");
    const auto handler = std::make_shared<RecordingHandler>();
    ProcessExecutor executor(std::make_shared<StubResolver>(), handler);

    const auto cancellation = std::make_shared<RunCancellation>();
    auto signIn = executor.execute(GCloudCommand::applicationDefaultLogin(),
                                   RunOptions{.cancellation = cancellation});
    QTRY_COMPARE(handler->urls().size(), 1);
    QVERIFY(isAlive(*pidIn(pidFile)));
    cancellation->cancel();
    QCOMPARE(awaitTask(signIn, runLimit), Outcome(std::unexpected(AppError::cancelled())));
    QVERIFY(!isAlive(*pidIn(pidFile)));

    // Cancelled before it starts: gcloud is never run.
    auto late = executor.execute(GCloudCommand::applicationDefaultLogin(),
                                 RunOptions{.cancellation = cancellation});
    QCOMPARE(awaitTask(late, runLimit), Outcome(std::unexpected(AppError::cancelled())));
    QCOMPARE(readFile(record).count('\n'), 1);
}

// At quit the runs that wait on the network or the browser end at once; a run
// that writes gcloud's files is let finish its write, within a bound.
void tst_ProcessExecutor::quittingStopsWaitingRunsAndLetsWritesFinish()
{
    QTemporaryDir dir;
    ScopedEnvironment environment;
    useScenario(environment, dir,
                "case \"$1 $2\" in\n"
                "'projects list') pidfile '" +
                    dir.filePath("network").toUtf8() +
                    "'; exec sleep 600;;\n"
                    "'config set') pidfile '" +
                    dir.filePath("write").toUtf8() +
                    "'; pause 0.5; out written;;\n"
                    "*) pidfile '" +
                    dir.filePath("stuck").toUtf8() +
                    "'; exec sleep 600;;\n"
                    "esac\n");
    ProcessExecutor executor(std::make_shared<StubResolver>());
    auto network = executor.execute(GCloudCommand::listProjects(), RunOptions{.timeLimit = 60s});
    auto write = executor.execute(GCloudCommand::setProject("p"));
    QTRY_VERIFY(pidIn(dir.filePath("network")) && pidIn(dir.filePath("write")));
    QCOMPARE(executor.runningChildren(), 2);

    QElapsedTimer timer;
    timer.start();
    executor.stopRunningChildren(3s);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(executor.runningChildren(), 0);
    QVERIFY(!isAlive(*pidIn(dir.filePath("network"))));
    QCOMPARE(awaitTask(network, runLimit), Outcome(std::unexpected(AppError::cancelled())));
    QCOMPARE(awaitTask(write, runLimit), Outcome(GCloudResult{0, "written", ""}));

    // A local run that does not end within the bound is stopped all the same.
    auto stuck = executor.execute(GCloudCommand::version());
    QTRY_VERIFY(pidIn(dir.filePath("stuck")).has_value());
    executor.stopRunningChildren(300ms);
    QVERIFY(!isAlive(*pidIn(dir.filePath("stuck"))));
    QCOMPARE(awaitTask(stuck, runLimit), Outcome(std::unexpected(AppError::cancelled())));
}

// The real gcloud, found the way the application finds it, on a fresh
// configuration directory.
class RealGCloud {
public:
    RealGCloud()
    {
        const QProcessEnvironment gcloudEnvironment = m_config.environment();
        for (const char *name : {"CLOUDSDK_CONFIG", "CLOUDSDK_CORE_DISABLE_PROMPTS",
                                 "CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK",
                                 "CLOUDSDK_CORE_DISABLE_USAGE_REPORTING"})
            m_environment.set(name, gcloudEnvironment.value(name).toUtf8());
    }
    const TempGCloudDir &config() const { return m_config; }
    ScopedEnvironment &environment() { return m_environment; }

private:
    TempGCloudDir m_config;
    ScopedEnvironment m_environment;
};

void tst_ProcessExecutor::realGCloudVersion()
{
    SKIP_WITHOUT_GCLOUD();
    RealGCloud gcloud;
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(std::nullopt));
    const auto outcome = run(executor, GCloudCommand::version());
    QVERIFY(outcome.has_value());
    QCOMPARE(outcome->exitCode, 0);
    const QJsonDocument document = QJsonDocument::fromJson(outcome->stdOut.toUtf8());
    QVERIFY2(document.isObject(), qPrintable(outcome->stdOut));
    QVERIFY(document.object().contains("Google Cloud SDK"));
}

void tst_ProcessExecutor::realGCloudSetProject()
{
    SKIP_WITHOUT_GCLOUD();
    RealGCloud gcloud;
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(std::nullopt));
    const auto outcome = run(executor, GCloudCommand::setProject("corvel-test-project"));
    QVERIFY(outcome.has_value());
    QVERIFY2(outcome->isSuccess(), qPrintable(outcome->stdErr));
    const QByteArray file = readFile(gcloud.config().filePath("configurations/config_default"));
    QVERIFY2(file.contains("project = corvel-test-project\n"), file.constData());
}

void tst_ProcessExecutor::realGCloudDeleteMissingConfiguration()
{
    SKIP_WITHOUT_GCLOUD();
    RealGCloud gcloud;
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(std::nullopt));
    const auto outcome = run(executor, GCloudCommand::deleteConfiguration("no-such-configuration"));
    QVERIFY(outcome.has_value());
    const GCloudResult &result = *outcome;
    QVERIFY(!result.isSuccess());
    QVERIFY2(result.stdErr.contains("Cannot delete configuration [no-such-configuration], it does "
                                    "not exist.\n"),
             qPrintable(result.stdErr));
    QVERIFY(result.stdErr.endsWith('\n'));
    // Exactly what gcloud writes when run by hand.
    const auto byHand = gcloud.config().gcloud(
        GCloudCommands::arguments(GCloudCommand::deleteConfiguration("no-such-configuration")));
    QCOMPARE(result.exitCode, byHand.exitCode);
    QCOMPARE(result.stdErr, byHand.stdErr);
}

void tst_ProcessExecutor::realGCloudSignInUrl()
{
    SKIP_WITHOUT_GCLOUD();
    RealGCloud gcloud;
    // No display and no browser: gcloud prints the URL, then gives up when it
    // finds standard input at its end.
    gcloud.environment().unset("DISPLAY");
    gcloud.environment().unset("WAYLAND_DISPLAY");
    gcloud.environment().unset("BROWSER");
    const auto handler = std::make_shared<RecordingHandler>();
    ProcessExecutor executor(std::make_shared<GCloudPathResolver>(std::nullopt), handler);
    const auto outcome = run(executor, GCloudCommand::applicationDefaultLogin());
    QVERIFY(outcome.has_value());
    const GCloudResult &result = *outcome;
    QVERIFY(!result.isSuccess());

    static const QRegularExpression printed("https://accounts\\.google\\.com/o/oauth2/auth\\S*");
    const QString url = printed.match(result.stdErr).captured();
    QVERIFY2(url.contains("client_id=") && url.contains("code_challenge="),
             qPrintable(result.stdErr));
    QVERIFY(!handler->urls().isEmpty());
    QCOMPARE(handler->urls().first(), url);
    QVERIFY(handler->urls().first().startsWith("https://accounts.google.com/o/oauth2/auth"));
}

QTEST_GUILESS_MAIN(tst_ProcessExecutor)
#include "tst_ProcessExecutor.moc"
