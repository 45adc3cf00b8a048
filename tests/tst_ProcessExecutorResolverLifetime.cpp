// Every run of the executor borrows the path resolver and gives it back: a
// run that dropped one reference too many freed the resolver under the
// application after its second gcloud command.
#include "CLI/GCloudPathResolver.h"
#include "CLI/ProcessExecutor.h"
#include "support/AwaitTask.h"

#include <QCoroTask>
#include <QTest>

class tst_ProcessExecutorResolverLifetime : public QObject {
    Q_OBJECT

private slots:
    void runsKeepTheResolversReferences()
    {
        auto resolver = std::make_shared<GCloudPathResolver>(QStringLiteral("/bin/true"));
        ProcessExecutor executor(resolver);
        QCOMPARE(resolver.use_count(), 2);
        for (int run = 0; run < 3; ++run) {
            const auto result = awaitTask(executor.execute(GCloudCommand::version()));
            QVERIFY(result && result->isSuccess());
            // The lookup's worker thread lets go of its copy just after it
            // hands over the path, so it may still hold it for a moment.
            QTRY_COMPARE(resolver.use_count(), 2);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ProcessExecutorResolverLifetime)
#include "tst_ProcessExecutorResolverLifetime.moc"
