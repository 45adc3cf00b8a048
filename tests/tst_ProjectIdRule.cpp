#include "Models/ProjectIdRule.h"
#include "TempGCloudDir.h"

#include <QTest>

// Which project ids gcloud takes, against the real gcloud's answer to
// `gcloud config set project ID` in a directory of its own.
class tst_ProjectIdRule : public QObject {
    Q_OBJECT
private slots:
    void acceptsWhatGCloudAccepts_data();
    void acceptsWhatGCloudAccepts();
};

void tst_ProjectIdRule::acceptsWhatGCloudAccepts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("accepted");
    const QString longest(63, u'a');
    const struct {
        QString id;
        bool accepted;
    } rows[] = {
        {"my-project", true},
        {"a", true},
        {"1abc", true},      // legacy ids may start with a digit
        {"123456789", true}, // so may a number: gcloud does not tell them apart
        {"example.com:my-proj", true},
        {"a.b:c", true},
        {"1a.b:c", true},
        {"google.com:x-1", true},
        {longest, true},
        {longest + u'a', false},
        {"Bad_Proj", false},
        {"UPPER-case", false},
        {"my_project-1", false},
        {"abc-", false},
        {"-abc", false},
        {"a b", false},
        {"my-project.", false},
        {"example.com:", false},
        {":my-proj", false},
        {"example.com:-x", false},
        {"exa_mple.com:x", false},
        {"9domain:x", false}, // the last part of a domain starts with a letter
        {"café", false},
        {"a:b:c", false},
    };
    for (const auto &row : rows)
        QTest::addRow("%s", qPrintable(row.id)) << row.id << row.accepted;
}

void tst_ProjectIdRule::acceptsWhatGCloudAccepts()
{
    QFETCH(QString, id);
    QFETCH(bool, accepted);
    QCOMPARE(ProjectIdRule::accepts(id), accepted);
    if (TempGCloudDir::gcloudPath().isEmpty())
        return; // the table alone: gcloud is not installed
    TempGCloudDir dir;
    const TempGCloudDir::Run run = dir.gcloud({"config", "set", "project", "--", id});
    QVERIFY2(run.exitCode == (accepted ? 0 : 1), qPrintable(run.stdErr));
}

QTEST_GUILESS_MAIN(tst_ProjectIdRule)
#include "tst_ProjectIdRule.moc"
