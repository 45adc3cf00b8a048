/*
 * Checks the account store against a preferences file on disk. Each test keeps one store alive and
 * compares it with what a second opening of the same file yields, so memory and disk are judged
 * separately. A key deleted behind the store's back serves as a probe: if it returns, the store
 * has written; if it stays away, it has not. Signal spies are mostly attached after the setup
 * calls, so that they count just the calls under test.
 */
#include "GCloudStateManager/ServiceAccountStore.h"
#include "support/TempPreferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using AccountMap = QMap<QString, QList<ServiceAccount>>;

class tst_ServiceAccountStore : public QObject {
    Q_OBJECT
private slots:
    void addKeepsOrderAndIsReadBackAfterARestart();
    void addOfASavedEmailChangesAndWritesNothing();
    void sameEmailInTwoProjects();
    void removingTheLastEntryRemovesTheProject();
    void removeFromAnUnknownProjectRewritesUnchanged();
    void undecodableStoredValueLoadsEmpty_data();
    void undecodableStoredValueLoadsEmpty();
};

static ServiceAccount account(const QString &name, const QString &project,
                              std::optional<QString> displayName = std::nullopt)
{
    return ServiceAccount{name + u'@' + project + QStringLiteral(".iam.gserviceaccount.com"),
                          project, std::move(displayName)};
}

static AccountMap reloaded(const TempPreferences &file)
{
    // The preferences are held in a local because the store is built on a reference to them and
    // both must live until the map has been returned.
    auto preferences = file.open();
    return ServiceAccountStore(*preferences).allAccounts();
}

static QJsonObject storedJson(const TempPreferences &file)
{
    const auto data = file.open()->dataForKey(ServiceAccountStore::serviceAccountsKey);
    // A missing key and a value that is not a JSON object both come back as an empty object. A
    // check that a project is absent therefore also passes when nothing is stored.
    return data ? QJsonDocument::fromJson(*data).object() : QJsonObject();
}

void tst_ServiceAccountStore::addKeepsOrderAndIsReadBackAfterARestart()
{
    TempPreferences file;
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    QSignalSpy changed(&store, &ServiceAccountStoring::accountsChanged);
    const ServiceAccount a = account("a", "p1", QStringLiteral("Deployer"));
    const ServiceAccount b = account("b", "p1");
    const ServiceAccount c = account("c", "p1", QStringLiteral(""));

    store.add(a);
    // Reading the file between two calls shows that each add reaches the disk at once, not when
    // the store is destroyed.
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {a}}}));
    store.add(b);
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {a, b}}}));
    store.add(c);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(store.serviceAccounts(QStringLiteral("p1")), (QList{a, b, c}));
    QCOMPARE(store.serviceAccounts(QStringLiteral("p2")), QList<ServiceAccount>());
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {a, b, c}}}));

    // Compact JSON; an absent display name has no member, an empty one keeps it.
    const QByteArray stored = *file.open()->dataForKey(ServiceAccountStore::serviceAccountsKey);
    // None of the stored names contains a colon followed by a space, so such a pair could only
    // come from indented JSON.
    QVERIFY(!stored.contains('\n') && !stored.contains(": "));
    const QJsonArray p1 = storedJson(file).value(u"p1").toArray();
    QCOMPARE(p1.size(), 3);
    QVERIFY(!p1[1].toObject().contains(u"displayName"));
    // A missing member would read as an undefined value, which is not equal to an empty string, so
    // this also proves that the member was written.
    QCOMPARE(p1[2].toObject().value(u"displayName"), QJsonValue(QString()));
}

void tst_ServiceAccountStore::addOfASavedEmailChangesAndWritesNothing()
{
    TempPreferences file;
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    const ServiceAccount saved = account("deploy", "p1", QStringLiteral("Deployer"));
    store.add(saved);
    QSignalSpy changed(&store, &ServiceAccountStoring::accountsChanged);

    // The store still holds the account in memory. If the add below wrote anything, this key would
    // be back in the file.
    file.removeKey(ServiceAccountStore::serviceAccountsKey);
    // Only the display name differs. Email and project match the saved entry, so the add is
    // ignored and the old name stays.
    ServiceAccount renamed = saved;
    renamed.displayName = QStringLiteral("Another name");
    store.add(renamed);
    QCOMPARE(store.serviceAccounts(QStringLiteral("p1")), QList{saved});
    QCOMPARE(changed.count(), 0);
    QVERIFY(!file.contains(ServiceAccountStore::serviceAccountsKey));

    // The comparison is exact: another letter case is another account.
    ServiceAccount upper = saved;
    upper.email = saved.email.toUpper();
    store.add(upper);
    // The saved account is back in the file although its key was deleted above: a write puts out
    // the whole map from memory, not just the new entry.
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {saved, upper}}}));
}

void tst_ServiceAccountStore::sameEmailInTwoProjects()
{
    TempPreferences file;
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    const ServiceAccount inP1{QStringLiteral("ci@shared.iam.gserviceaccount.com"), "p1", {}};
    ServiceAccount inP2 = inP1;
    inP2.projectId = QStringLiteral("p2");
    store.add(inP1);
    store.add(inP2);
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {inP1}}, {"p2", {inP2}}}));

    // The project is part of what identifies an entry. The same email under p2 has to survive this
    // call.
    store.remove(inP1.email, QStringLiteral("p1"));
    QCOMPARE(store.allAccounts(), (AccountMap{{"p2", {inP2}}}));
    QCOMPARE(reloaded(file), (AccountMap{{"p2", {inP2}}}));
}

void tst_ServiceAccountStore::removingTheLastEntryRemovesTheProject()
{
    TempPreferences file;
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    const ServiceAccount a = account("a", "p1");
    const ServiceAccount b = account("b", "p1");
    const ServiceAccount other = account("x", "p2");
    store.add(a);
    store.add(b);
    store.add(other);
    QSignalSpy changed(&store, &ServiceAccountStoring::accountsChanged);

    store.remove(a.email, QStringLiteral("p1"));
    QCOMPARE(reloaded(file), (AccountMap{{"p1", {b}}, {"p2", {other}}}));
    store.remove(b.email, QStringLiteral("p1"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(store.allAccounts(), (AccountMap{{"p2", {other}}}));
    // The raw JSON is read as well, so that a leftover empty list under p1 would be noticed even
    // if loading skipped it.
    QVERIFY(!storedJson(file).contains(u"p1"));
    QCOMPARE(reloaded(file), (AccountMap{{"p2", {other}}}));
}

void tst_ServiceAccountStore::removeFromAnUnknownProjectRewritesUnchanged()
{
    TempPreferences file;
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    const ServiceAccount a = account("a", "p1");
    store.add(a);
    QSignalSpy changed(&store, &ServiceAccountStoring::accountsChanged);

    file.removeKey(ServiceAccountStore::serviceAccountsKey);
    // Two ways to miss: a project that does not exist, then a known project without that email.
    // Neither may signal a change.
    store.remove(a.email, QStringLiteral("never-used"));
    store.remove(QStringLiteral("someone@else"), QStringLiteral("p1"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(store.allAccounts(), (AccountMap{{"p1", {a}}}));
    // Guards against a lookup that inserts an empty list for the project it was asked about, as
    // operator[] of QMap does.
    QVERIFY(!store.allAccounts().contains(QStringLiteral("never-used")));
    // The deleted key is back with p1 alone, so a removal that finds nothing still writes the map
    // out.
    QCOMPARE(storedJson(file).keys(), QStringList{"p1"});
}

void tst_ServiceAccountStore::undecodableStoredValueLoadsEmpty_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("not JSON") << QVariant(QByteArray("{not json"));
    QTest::newRow("an array") << QVariant(QByteArray("[]"));
    QTest::newRow("project not a list") << QVariant(QByteArray(R"({"p1":{"email":"a"}})"));
    QTest::newRow("entry not an object") << QVariant(QByteArray(R"({"p1":["a@x"]})"));
    // The entry under p0 is complete, yet the expected result is still an empty map: one bad entry
    // discards the whole value.
    QTest::newRow("entry without projectId") << QVariant(
        QByteArray(R"({"p0":[{"email":"ok@x","projectId":"p0"}],"p1":[{"email":"a"}]})"));
    // The text would parse as JSON, but it is stored as a string while the store reads bytes.
    QTest::newRow("a string, not data") << QVariant(QStringLiteral(R"({"p1":[]})"));
}

void tst_ServiceAccountStore::undecodableStoredValueLoadsEmpty()
{
    QFETCH(QVariant, stored);
    TempPreferences file;
    file.open()->setObject(ServiceAccountStore::serviceAccountsKey, stored);
    // Taken before the store exists, to compare with the text after loading.
    const auto storedText = file.storedText(ServiceAccountStore::serviceAccountsKey);
    auto preferences = file.open();
    ServiceAccountStore store(*preferences);
    QCOMPARE(store.allAccounts(), AccountMap());
    // Untouched until the first change replaces it with the new, smaller map.
    QCOMPARE(file.storedText(ServiceAccountStore::serviceAccountsKey), storedText);
    const ServiceAccount added = account("new", "p9");
    store.add(added);
    // The sole key is p9. Nothing of the undecodable value is merged into the new map.
    QCOMPARE(storedJson(file).keys(), QStringList{"p9"});
    QCOMPARE(reloaded(file), (AccountMap{{"p9", {added}}}));
}

QTEST_GUILESS_MAIN(tst_ServiceAccountStore)
#include "tst_ServiceAccountStore.moc"
