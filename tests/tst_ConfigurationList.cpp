/*
 * Turns a handful of sample configurations into the compact list and compares what the list
 * returns with the plain QList it was built from. The samples serve as the reference throughout,
 * so their order and the single active row, "sparse", are relied on by number and name in the
 * tests. The checks go from reading and copying rows, through comparing rows after one change at a
 * time, to moving the active mark while a copy exists.
 */
#include "Models/ConfigurationList.h"

#include <QTest>

// The compact list gives back exactly what went in, tells rows apart by
// every field, and marks the active one in its own copy only.
class tst_ConfigurationList : public QObject {
    Q_OBJECT
private slots:
    void givesBackWhatWentIn();
    void rowsDifferInAnyField();
    void markingActiveLeavesCopiesAlone();
};

namespace {

// Absent and empty values, non-ASCII text, and a value long enough for a
// length of more than one byte.
QList<Configuration> samples()
{
    ConfigProperties full{QStringLiteral("p1"), QStringLiteral("me@example.com"),
                          QStringLiteral("europe-west1"), QStringLiteral("europe-west1-b"),
                          QStringLiteral("sa@p.iam.gserviceaccount.com")};
    ConfigProperties sparse;
    // Present but empty, unlike the project, account and region beside it, which are absent.
    sparse.zone = QString();
    sparse.impersonateServiceAccount = QStringLiteral("x").repeated(20000);
    ConfigProperties unicode;
    // The last character lies outside the basic plane: two UTF-16 units in the QString, four bytes
    // in UTF-8.
    unicode.project = QStringLiteral("pr\u00f6jekt-\U0001F600");
    return {{QStringLiteral("default"), false, full},
            {QStringLiteral("empty"), false, {}},
            {QStringLiteral("sparse"), true, sparse},
            {QStringLiteral("\u00fcber"), false, unicode}};
}

} // namespace

void tst_ConfigurationList::givesBackWhatWentIn()
{
    const QList<Configuration> configurations = samples();
    const ConfigurationList list(configurations);
    QCOMPARE(list.size(), configurations.size());
    QCOMPARE(list.toList(), configurations);
    for (qsizetype row = 0; row < list.size(); ++row) {
        QCOMPARE(list.nameAt(row), configurations.at(row).name);
        for (GCloudProperty which : GCloudProperties::all) {
            const auto &value = configurations.at(row).properties.value(which);
            QCOMPARE(list.valueAt(row, which), value);
            // Absent is told apart from empty.
            QCOMPARE(list.valueUtf8At(row, which).data() != nullptr, value.has_value());
        }
    }
    QCOMPARE(list.active()->name, QStringLiteral("sparse"));
    QCOMPARE(list.indexOf(QStringLiteral("\u00fcber")), 3);
    QCOMPARE(list.indexOf(QStringLiteral("\u00fcber"), 1), 3);
    // A name's beginning is no match; the whole name has to be equal.
    QCOMPARE(list.indexOf(QStringLiteral("defaul")), -1);

    // Rows copied from another list, without strings, are the same rows.
    ConfigurationList copied;
    // Copying backwards puts row 3 at 0 and row 0 at 3, so rows must not depend on their place in
    // the source.
    for (qsizetype row = list.size() - 1; row >= 0; --row)
        copied.append(list, row);
    QCOMPARE(copied.at(0), configurations.at(3));
    QCOMPARE(copied.at(3), configurations.at(0));
    QCOMPARE(copied.at(1).properties, configurations.at(2).properties);
}

void tst_ConfigurationList::rowsDifferInAnyField()
{
    const QList<Configuration> configurations = samples();
    const ConfigurationList list(configurations);
    QCOMPARE(ConfigurationList(configurations), list);
    const QList<std::function<void(Configuration &)>> changes{
        [](Configuration &c) { c.name += u'x'; },
        [](Configuration &c) { c.isActive = !c.isActive; },
        [](Configuration &c) { c.properties.project = QStringLiteral("p2"); },
        [](Configuration &c) { c.properties.project.reset(); },
        // A value moved to another property, with the same bytes.
        [](Configuration &c) { std::swap(c.properties.project, c.properties.account); },
        [](Configuration &c) { c.properties.region = QString(); },
    };
    for (qsizetype row = 0; row < configurations.size(); ++row) {
        for (const auto &change : changes) {
            QList<Configuration> changed = configurations;
            change(changed[row]);
            // Some changes do nothing on some rows: "empty" has no project to reset, and swapping
            // two absent values alters nothing. Equal lists cannot be told apart, so those pairs
            // are skipped.
            if (changed == configurations)
                continue;
            const ConfigurationList other(changed);
            QVERIFY(!other.sameAt(row, list, row));
            QVERIFY(other != list);
            // Only the changed row may differ. A longer or shorter value must not disturb its
            // neighbours.
            for (qsizetype same = 0; same < configurations.size(); ++same)
                QCOMPARE(other.sameAt(same, list, same), same != row);
        }
    }
}

void tst_ConfigurationList::markingActiveLeavesCopiesAlone()
{
    ConfigurationList list(samples());
    const ConfigurationList copy = list;
    list.setActive(QStringLiteral("default"));
    QCOMPARE(list.active()->name, QStringLiteral("default"));
    QCOMPARE(copy.active()->name, QStringLiteral("sparse"));
    // Row 0 differs in nothing but the active mark, which is enough to make it unequal.
    QVERIFY(!list.sameAt(0, copy, 0));
    QVERIFY(list.sameAt(1, copy, 1));
    // An unknown name clears the mark instead of leaving it on the previous row.
    list.setActive(QStringLiteral("none of them"));
    QVERIFY(!list.active());
    QCOMPARE(list.nameAt(0), QStringLiteral("default"));
}

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ConfigurationList)
#include "tst_ConfigurationList.moc"
