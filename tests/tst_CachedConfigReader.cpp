// The partial re-read: what is kept until which file changes, and, over long
// random runs of changes, that building the context from a partial re-read
// gives exactly what reading everything gives.
#include "GCloudStateManager/CachedConfigReader.h"
#include "GCloudStateManager/ContextLoader.h"
#include "GCloudStateManager/GCloudDirectoryScope.h"
#include "support/FakeConfigReader.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const AppError unreadable = AppError::configFileUnreadable(QStringLiteral("/fake/gcloud/x"));

// Turns paths relative to the fake gcloud directory into absolute ones and lets
// GCloudDirectoryScope decide what they affect. The tests therefore cover the mapping from a file
// to the data it holds as well as the cache.
ContextChanges changesOf(const FakeConfigReader &fake, const QStringList &relativePaths)
{
    QSet<QString> paths;
    for (const QString &relative : relativePaths)
        paths.insert(fake.directory + u'/' + relative);
    return GCloudDirectoryScope(fake.directory).contextChanges(FileChanges::of(paths));
}

// One random change, made the way gcloud (or the user) would make it, and the
// files it wrote.
QStringList change(FakeConfigReader &fake, QRandomGenerator &random)
{
    const QStringList names = fake.configurations.keys();
    // One time in five, or when there are no configurations, this gives a name from c0 to c7 that
    // may not exist yet; otherwise it gives an existing one. The isEmpty() test comes first so
    // that names.at() is not reached with an empty list.
    const auto anyName = [&] {
        return names.isEmpty() || random.bounded(5) == 0
                   ? QStringLiteral("c%1").arg(random.bounded(8))
                   : names.at(random.bounded(int(names.size())));
    };
    // Leaves the value unset one time in three, so that properties also disappear between steps.
    const auto maybe = [&](const QString &value) {
        return random.bounded(3) == 0 ? std::nullopt : std::optional(value);
    };
    // Drawn before the switch, even for the cases that do not use it. Moving it changes which
    // numbers the later draws get, and so the run each seed stands for.
    const QString name = anyName();
    const QString file = QStringLiteral("configurations/config_") + name;
    // Draws 0 to 10. Cases 1 and 2 share a body, so writing a configuration is twice as likely as
    // any other change, and only 10 reaches the default branch.
    switch (random.bounded(11)) {
    case 0:
        // active_config written, or removed (then nothing names one: gcloud
        // would make "default", from the legacy file while there is one).
        if (random.bounded(4) == 0) {
            fake.activeName = QStringLiteral("default");
            fake.activeNameIsImplicit = true;
        } else {
            fake.activeName = name;
            fake.activeNameIsImplicit = false;
        }
        return {"active_config", "config_sentinel"};
    case 1:
    case 2: {
        // operator[] adds the configuration when the name is new, which is how the run gains
        // configurations.
        ConfigProperties &properties = fake.configurations[name];
        properties.project = maybe(QStringLiteral("p%1").arg(random.bounded(4)));
        properties.account = maybe(QStringLiteral("u%1@example.com").arg(random.bounded(3)));
        properties.impersonateServiceAccount =
            maybe(QStringLiteral("sa%1@p.iam.gserviceaccount.com").arg(random.bounded(2)));
        return {file, "config_sentinel"};
    }
    case 3:
        // The name may be absent, or may be the active one, which stays named in activeName.
        // Loading then has to cope with an active configuration that does not exist.
        fake.configurations.remove(name);
        return {file};
    case 4: {
        // Draws from the same three addresses as the account property above, so a configured
        // account is signed in at some steps and not at others.
        const QString email = QStringLiteral("u%1@example.com").arg(random.bounded(3));
        if (fake.authenticatedAccounts.contains(email))
            fake.authenticatedAccounts.removeAll(email);
        else
            fake.authenticatedAccounts.append(email);
        return {"credentials.db", "credentials.db-journal"};
    }
    case 5:
        fake.adcState =
            random.bounded(2) == 0
                ? ADCState::empty
                : ADCState{ADCType::userCredentials,
                           maybe(QStringLiteral("q%1").arg(random.bounded(3))), std::nullopt, true};
        return {"application_default_credentials.json"};
    case 6:
        // A file that cannot be read, or can again.
        if (fake.propertiesFailures.contains(name))
            fake.propertiesFailures.remove(name);
        else
            fake.propertiesFailures.insert(name, unreadable);
        return {file};
    case 7:
        fake.accountsFailure = fake.accountsFailure ? std::nullopt : std::optional(unreadable);
        return {"credentials.db"};
    case 8:
        fake.adcFailure = fake.adcFailure ? std::nullopt : std::optional(unreadable);
        return {"application_default_credentials.json"};
    case 9:
        fake.legacyProperties =
            random.bounded(2) == 0
                ? std::nullopt
                : std::optional(ConfigProperties{QStringLiteral("legacy"), {}, {}, {}, {}});
        return {"properties"};
    default:
        // gcloud's own housekeeping: nothing Corvel reads.
        return {"logs/2026.01.01/10.00.00.000000.log", "gce", "access_tokens.db"};
    }
}

// QVERIFY2 returns only from the function it stands in, so a failure here does not stop the
// caller, which has to ask QTest::currentTestFailed() itself.
void compareLoads(const LoadedContext &partial, const LoadedContext &full, int step)
{
    const QByteArray where = "at step " + QByteArray::number(step);
    QVERIFY2(partial.configurations == full.configurations, where);
    QVERIFY2(partial.accounts == full.accounts, where);
    QVERIFY2(partial.context == full.context, where);
    QVERIFY2(partial.error == full.error, where);
}

} // namespace

class tst_CachedConfigReader : public QObject {
    Q_OBJECT
private slots:
    void keepsWhatWasReadUntilItsFileChanges();
    void partialReadsGiveWhatAFullReadGives_data();
    void partialReadsGiveWhatAFullReadGives();
};

void tst_CachedConfigReader::keepsWhatWasReadUntilItsFileChanges()
{
    FakeConfigReader fake;
    fake.configurations[QStringLiteral("default")] = {QStringLiteral("p1"), {}, {}, {}, {}};
    fake.configurations[QStringLiteral("work")] = {QStringLiteral("w1"), {}, {}, {}, {}};
    // The four reads go through a pointer to const, so the test compiles only while they can be
    // called on a const reader.
    const CachedConfigReader *view = nullptr;
    CachedConfigReader cached(fake);
    view = &cached;
    const auto readAll = [&] {
        (void)view->readActiveConfigName();
        (void)view->readAllConfigurations();
        (void)view->readADCState();
        (void)view->readAuthenticatedAccounts();
    };
    readAll();
    // Six reads: the active name, the list of names, the properties of default and of work, the
    // ADC state and the accounts.
    QCOMPARE(fake.readCount(), 6);
    readAll();
    // The second round is answered wholly from what was kept, so the count stays at 6.
    QCOMPARE(fake.readCount(), 6);

    // One configuration's file: its entry and the list of names, nothing else.
    fake.configurations[QStringLiteral("work")].project = QStringLiteral("w2");
    cached.forget(changesOf(fake, {"configurations/config_work"}));
    readAll();
    QCOMPARE(fake.readCount(), 8);
    QCOMPARE(cached.readConfigProperties(QStringLiteral("work"))->project, QStringLiteral("w2"));
    // Each row pairs the changed files with the reads that the next full round may cost. The
    // legacy properties file costs all 6, so it drops everything, while a log and config_sentinel
    // drop nothing.
    for (const auto &[paths, reads] :
         QList<std::pair<QStringList, int>>{{{"active_config"}, 1},
                                            {{"credentials.db"}, 1},
                                            {{"application_default_credentials.json"}, 1},
                                            {{"logs/x.log", "config_sentinel"}, 0},
                                            {{"properties"}, 6}}) {
        const int before = fake.readCount();
        cached.forget(changesOf(fake, paths));
        readAll();
        QCOMPARE(fake.readCount() - before, reads);
    }

    // A failure is not kept: the next read tries again.
    fake.accountsFailure = unreadable;
    // The accounts are still kept from the last round, so without this the new failure would not
    // be seen.
    cached.forget(changesOf(fake, {"credentials.db"}));
    QCOMPARE(cached.readAuthenticatedAccounts().error(), unreadable);
    // No forget() follows: the read after this succeeds only because the failure was not kept.
    fake.accountsFailure.reset();
    QVERIFY(cached.readAuthenticatedAccounts().has_value());
}

void tst_CachedConfigReader::partialReadsGiveWhatAFullReadGives_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : {1u, 7u, 42u, 2026u, 31337u})
        QTest::addRow("seed %u", seed) << seed;
}

void tst_CachedConfigReader::partialReadsGiveWhatAFullReadGives()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    FakeConfigReader fake;
    fake.configurations[QStringLiteral("default")] = {
        QStringLiteral("p1"), QStringLiteral("u1@example.com"), {}, {}, {}};
    fake.authenticatedAccounts = {QStringLiteral("u1@example.com")};
    // The changes draw projects p0 to p3 but only p1 and p2 are known here, so contexts are built
    // both with and without a matching project.
    const QList<Project> known{{"p1", "Project One", std::nullopt, false, std::nullopt},
                               {"p2", "Project Two", QString("2"), false, std::nullopt}};
    CachedConfigReader cached(fake);
    int partialReads = 0;
    int fullReads = 0;
    for (int step = 0; step < 400; ++step) {
        const QStringList written = change(fake, random);
        // Has to come between the change and the load, or the cached reader would answer with data
        // from before the change.
        cached.forget(changesOf(fake, written));
        // readCount() only grows and both loads read from the same fake, so each load is measured
        // as a difference from a fresh starting count.
        int before = fake.readCount();
        const LoadedContext partial = ContextLoader::load(cached, known);
        partialReads += fake.readCount() - before;
        before = fake.readCount();
        // The reference: it loads straight from the fake, with no cache between.
        const LoadedContext full = ContextLoader::load(fake, known);
        fullReads += fake.readCount() - before;
        compareLoads(partial, full, step);
        // Stops at the first differing step. The step in the message and the seed in the row name
        // are enough to repeat it.
        if (QTest::currentTestFailed())
            return;
    }
    // And it is a partial read: most files are not read again.
    QVERIFY2(partialReads * 2 < fullReads,
             qPrintable(QStringLiteral("%1 reads against %2").arg(partialReads).arg(fullReads)));
}

QTEST_GUILESS_MAIN(tst_CachedConfigReader)
#include "tst_CachedConfigReader.moc"
