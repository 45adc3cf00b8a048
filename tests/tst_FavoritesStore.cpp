/*
 * Tests that pinned ids survive in a preferences file as a sorted string array without repeats.
 * Each test puts a store over one opened preferences object, changes it, then reads the file back
 * through a newly opened one, so the comparison covers what was written and not just what the
 * store holds in memory. Where a write could pass unnoticed because the set stays the same, the
 * test first deletes the key behind the store's back and expects it to return.
 */
#include "GCloudStateManager/FavoritesStore.h"
#include "support/TempPreferences.h"

#include <QSignalSpy>
#include <QTest>

using Ids = QSet<QString>;

class tst_FavoritesStore : public QObject {
    Q_OBJECT
private slots:
    void pinsAreStoredSortedAndWrittenOnEveryCall();
    void unpinOfAnUnpinnedIdRewritesUnchanged();
    void repeatsInTheStoredArrayCollapse();
    void storedValueOfTheWrongTypeLoadsEmpty_data();
    void storedValueOfTheWrongTypeLoadsEmpty();
    void idsDifferingInCaseAreDifferent();
};

// What a store made from the file now, as at the next start, holds.
static Ids reloaded(const TempPreferences &file)
{
    auto preferences = file.open();
    return FavoritesStore(*preferences).allPinned();
}

// The "?" fallback keeps a missing or wrongly typed value apart from a stored empty array, which
// gives an empty list.
static QStringList storedIds(const TempPreferences &file)
{
    return file.open()->stringArrayForKey(FavoritesStore::favoritesKey).value_or(QStringList{"?"});
}

void tst_FavoritesStore::pinsAreStoredSortedAndWrittenOnEveryCall()
{
    TempPreferences file;
    auto preferences = file.open();
    FavoritesStore store(*preferences);
    QSignalSpy changed(&store, &FavoritesStoring::pinnedIdsChanged);

    // Pinning p2 before p1 makes insertion order differ from sorted order.
    store.pin(QStringLiteral("p2"));
    QCOMPARE(storedIds(file), QStringList{"p2"});
    store.pin(QStringLiteral("p1"));
    QCOMPARE(storedIds(file), (QStringList{"p1", "p2"}));
    QCOMPARE(reloaded(file), (Ids{"p1", "p2"}));
    QCOMPARE(changed.count(), 2);

    // Pinned already: no change, but the key is written again.
    file.removeKey(FavoritesStore::favoritesKey);
    // Both ids come back although only p2 is passed, so the whole set is written from memory.
    store.pin(QStringLiteral("p2"));
    QCOMPARE(storedIds(file), (QStringList{"p1", "p2"}));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(store.allPinned(), (Ids{"p1", "p2"}));
    QVERIFY(store.isPinned(QStringLiteral("p1")));
    QVERIFY(!store.isPinned(QStringLiteral("p3")));

    store.unpin(QStringLiteral("p1"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(storedIds(file), QStringList{"p2"});
    QCOMPARE(reloaded(file), Ids{"p2"});
    store.unpin(QStringLiteral("p2"));
    // Removing the last pin leaves an empty array under the key; the key itself stays.
    QCOMPARE(file.storedText(FavoritesStore::favoritesKey), QStringLiteral("array:[]"));
    QCOMPARE(reloaded(file), Ids{});
}

void tst_FavoritesStore::unpinOfAnUnpinnedIdRewritesUnchanged()
{
    TempPreferences file;
    file.open()->setObject(FavoritesStore::favoritesKey, QStringList{"a", "b"});
    auto preferences = file.open();
    FavoritesStore store(*preferences);
    QSignalSpy changed(&store, &FavoritesStoring::pinnedIdsChanged);

    file.removeKey(FavoritesStore::favoritesKey);
    // Had this call skipped the write, storedIds() would give "?" here.
    store.unpin(QStringLiteral("c"));
    QCOMPARE(storedIds(file), (QStringList{"a", "b"}));
    QCOMPARE(changed.count(), 0);
}

void tst_FavoritesStore::repeatsInTheStoredArrayCollapse()
{
    TempPreferences file;
    file.open()->setObject(FavoritesStore::favoritesKey, QStringList{"b", "a", "b", "a"});
    auto preferences = file.open();
    FavoritesStore store(*preferences);
    QCOMPARE(store.allPinned(), (Ids{"a", "b"}));
    // The set already holds "a", yet this call replaces the four stored entries b, a, b, a with a,
    // b.
    store.pin(QStringLiteral("a"));
    QCOMPARE(storedIds(file), (QStringList{"a", "b"}));
}

void tst_FavoritesStore::storedValueOfTheWrongTypeLoadsEmpty_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("string") << QVariant("p1");
    // One element that is not a string rejects the whole array; "p1" is not salvaged.
    QTest::newRow("array with a number") << QVariant(QVariantList{"p1", 7});
    // The bytes spell a JSON array, but a byte array is not parsed as one.
    QTest::newRow("data") << QVariant(QByteArray("[\"p1\"]"));
    QTest::newRow("boolean") << QVariant(true);
}

void tst_FavoritesStore::storedValueOfTheWrongTypeLoadsEmpty()
{
    QFETCH(QVariant, stored);
    TempPreferences file;
    file.open()->setObject(FavoritesStore::favoritesKey, stored);
    auto preferences = file.open();
    FavoritesStore store(*preferences);
    QCOMPARE(store.allPinned(), Ids{});
    // Left alone until the first change overwrites it.
    QVERIFY(file.contains(FavoritesStore::favoritesKey));
    // An empty array written while loading would read back as a present, empty list and fail here.
    QVERIFY(!file.open()->stringArrayForKey(FavoritesStore::favoritesKey));
    store.pin(QStringLiteral("p9"));
    QCOMPARE(storedIds(file), QStringList{"p9"});
}

void tst_FavoritesStore::idsDifferingInCaseAreDifferent()
{
    TempPreferences file;
    auto preferences = file.open();
    FavoritesStore store(*preferences);
    store.pin(QStringLiteral("prod"));
    store.pin(QStringLiteral("Prod"));
    store.pin(QStringLiteral(" prod"));
    // Order follows character codes: space (0x20), "P" (0x50), "p" (0x70). The leading space also
    // shows that ids are not trimmed.
    QCOMPARE(storedIds(file), (QStringList{" prod", "Prod", "prod"}));
    QVERIFY(!store.isPinned(QStringLiteral("PROD")));
    // Matches none of the three spellings, so all of them must remain.
    store.unpin(QStringLiteral("PROD"));
    QCOMPARE(reloaded(file), (Ids{"prod", "Prod", " prod"}));
}

QTEST_GUILESS_MAIN(tst_FavoritesStore)
#include "tst_FavoritesStore.moc"
