/*
 * Checks that the log categories pass info and warnings but hold back debug messages until verbose
 * logging is on, and that errorSummary() cuts a command's error output down to one line. The
 * category test reads the levels before, during and after the life of a LogCapture. The summary
 * test runs over rows of raw output and the line expected from it.
 */
#include "Models/Logging.h"
#include "support/LogCapture.h"

#include <QTest>

class tst_Logging : public QObject {
    Q_OBJECT
private slots:
    void categoriesAreQuietUntilVerbose();
    void errorSummary_data();
    void errorSummary();
};

void tst_Logging::categoriesAreQuietUntilVerbose()
{
    const QList<const QLoggingCategory *> categories{&lcGCloud(), &lcFiles(), &lcState(),
                                                     &lcTray()};
    QStringList names;
    for (const QLoggingCategory *category : categories) {
        names.append(QString::fromLatin1(category->categoryName()));
        QVERIFY(category->isWarningEnabled());
        QVERIFY(category->isInfoEnabled());
        QVERIFY2(!category->isDebugEnabled(), category->categoryName());
    }
    QCOMPARE(names, (QStringList{"corvel.gcloud", "corvel.files", "corvel.state", "corvel.tray"}));

    {
        // The enclosing block matters: when it ends, the capture is destroyed and debug output
        // must be off again, as the last loop checks.
        LogCapture capture; // switches on what --verbose does
        for (const QLoggingCategory *category : categories)
            QVERIFY2(category->isDebugEnabled(), category->categoryName());
        // Qt's own categories stay as they were.
        QVERIFY(!QLoggingCategory("qt.widgets.gestures").isDebugEnabled());
        qCDebug(lcState) << "detail";
        QCOMPARE(capture.texts("corvel.state", QtDebugMsg), QStringList{"detail"});
    }
    for (const QLoggingCategory *category : categories)
        QVERIFY(!category->isDebugEnabled());
}

void tst_Logging::errorSummary_data()
{
    QTest::addColumn<QString>("stdErr");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one line") << "boom\n"
                              << "boom";
    QTest::newRow("the ERROR line, not the advice after it")
        << "WARNING: something\nERROR: (gcloud.projects.list) There was a problem refreshing "
           "your current auth tokens.\nPlease run:\n\n  $ gcloud auth login\n\n"
        << "ERROR: (gcloud.projects.list) There was a problem refreshing your current auth "
           "tokens.";
    // The chosen line is also trimmed, so "  second  " gives "second".
    QTest::newRow("else the last line that is not blank") << "first\n  second  \n\n   \n"
                                                          << "second";
    // Everything from the question mark to the next space becomes "?...", so the state value is
    // gone while the words after the address stay.
    QTest::newRow("an address keeps its path, not its query")
        << "ERROR: open https://accounts.google.com/o/oauth2/auth?client_id=1&state=s3cr3t to "
           "sign in\n"
        << "ERROR: open https://accounts.google.com/o/oauth2/auth?... to sign in";
    // A fragment gets the same mark as a query, so "#code=abc" turns into "?...".
    QTest::newRow("fragment dropped too") << "see http://localhost:8085/#code=abc now"
                                          << "see http://localhost:8085/?... now";
}

void tst_Logging::errorSummary()
{
    QFETCH(QString, stdErr);
    QFETCH(QString, expected);
    QCOMPARE(Logging::errorSummary(stdErr), expected);
}

QTEST_GUILESS_MAIN(tst_Logging)
#include "tst_Logging.moc"
