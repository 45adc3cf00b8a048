/*
 * Tests a list of project ids, newest first, that is kept in preferences. Recording an id moves it
 * to the front, drops its other occurrences and cuts the list to ten. The tests seed or inspect
 * the file through further calls to open(), beside the preferences object the store works on, so
 * they see what was written and not only what the store remembers. Writing and signalling are
 * checked apart, because a use that leaves the list as it was is still written but not announced.
 */
#include "GCloudStateManager/RecentStore.h"
#include "support/TempPreferences.h"

#include <QSignalSpy>
#include <QTest>

class tst_RecentStore : public QObject {
    Q_OBJECT
private slots:
    void recordUsage_data();
    void recordUsage();
    void longStoredListLoadsWholeAndIsCutAtTheNextUse();
    void recordingTheNewestIdWritesButDoesNotSignal();
    void storedValueOfTheWrongTypeLoadsEmpty();
};

// ids("p", 3) gives p1, p2, p3. As the newest comes first, ids("p", 9) is the list of ten without
// its oldest entry.
static QStringList ids(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

void tst_RecentStore::recordUsage_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("first use") << QStringList() << "p1" << QStringList{"p1"};
    QTest::newRow("new id goes first")
        << QStringList{"p1", "p2"} << "p3" << QStringList{"p3", "p1", "p2"};
    QTest::newRow("known id moves to the front")
        << QStringList{"p1", "p2", "p3"} << "p3" << QStringList{"p3", "p1", "p2"};
    QTest::newRow("ten and a new one drops the oldest")
        << ids("p", 10) << "new" << (QStringList{"new"} + ids("p", 9));
    // p7 is taken out before it goes in front, so the total stays at ten and p10 is kept.
    QTest::newRow("ten and a known one drops none")
        << ids("p", 10) << "p7"
        << QStringList{"p7", "p1", "p2", "p3", "p4", "p5", "p6", "p8", "p9", "p10"};
    // All three stored copies of "a" go and one returns at the front, which leaves three entries
    // of the five.
    QTest::newRow("stored repeats all go")
        << QStringList{"a", "b", "a", "c", "a"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("case matters") << QStringList{"prod", "dev"} << "Prod"
                                  << QStringList{"Prod", "prod", "dev"};
}

void tst_RecentStore::recordUsage()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, recorded);
    QFETCH(QStringList, expected);
    TempPreferences file;
    // An empty list is not stored at all, so the "first use" row starts from a missing key.
    if (!stored.isEmpty())
        file.open()->setObject(RecentStore::recentsKey, stored);
    auto preferences = file.open();
    RecentStore store(*preferences);
    QCOMPARE(store.recentProjectIds(), stored);
    // Created after loading, so it counts only what recordUsage() emits.
    QSignalSpy changed(&store, &RecentStoring::recentsChanged);

    store.recordUsage(recorded);
    QCOMPARE(store.recentProjectIds(), expected);
    QCOMPARE(changed.count(), 1);
    auto fresh = file.open();
    QCOMPARE(RecentStore(*fresh).recentProjectIds(), expected);
}

void tst_RecentStore::longStoredListLoadsWholeAndIsCutAtTheNextUse()
{
    TempPreferences file;
    file.open()->setObject(RecentStore::recentsKey, ids("p", 15));
    auto preferences = file.open();
    RecentStore store(*preferences);
    QCOMPARE(store.recentProjectIds(), ids("p", 15));
    store.recordUsage(QStringLiteral("p1"));
    // p1 is already the newest, so the order stays the same and the cut from fifteen to ten is the
    // only change.
    QCOMPARE(store.recentProjectIds(), ids("p", 10));
    auto fresh = file.open();
    QCOMPARE(RecentStore(*fresh).recentProjectIds(), ids("p", 10));
}

void tst_RecentStore::recordingTheNewestIdWritesButDoesNotSignal()
{
    TempPreferences file;
    auto preferences = file.open();
    RecentStore store(*preferences);
    store.recordUsage(QStringLiteral("p2"));
    store.recordUsage(QStringLiteral("p1"));
    QSignalSpy changed(&store, &RecentStoring::recentsChanged);

    // Removes the key behind the store's back, so that only a new write can bring it back. Both
    // ids return although just p1 is recorded, which shows that the store writes the list it holds
    // in memory.
    file.removeKey(RecentStore::recentsKey);
    store.recordUsage(QStringLiteral("p1"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(file.open()->stringArrayForKey(RecentStore::recentsKey), (QStringList{"p1", "p2"}));
}

void tst_RecentStore::storedValueOfTheWrongTypeLoadsEmpty()
{
    TempPreferences file;
    // One element that is not a string spoils the whole value: "p1" is not rescued from it.
    file.open()->setObject(RecentStore::recentsKey, QVariantList{"p1", false});
    auto preferences = file.open();
    RecentStore store(*preferences);
    QCOMPARE(store.recentProjectIds(), QStringList());
    store.recordUsage(QStringLiteral("p2"));
    // The next use replaces the unusable value with a proper list.
    QCOMPARE(file.open()->stringArrayForKey(RecentStore::recentsKey), QStringList{"p2"});
}

QTEST_GUILESS_MAIN(tst_RecentStore)
#include "tst_RecentStore.moc"
