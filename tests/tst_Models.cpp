/*
 * Checks the model value types: conversion between enums and text, equality and hashing, JSON for
 * service accounts, and the texts an AppError gives. Table-driven checks have a _data slot that
 * supplies rows to the slot of the same name, while the others compare hand-built values directly.
 * For a failed command, errorDescription() and details() keep stderr as it came, whereas
 * headline() picks out one message. The tests share no state, so their order does not matter.
 */
#include "Models/ADCState.h"
#include "Models/AccountType.h"
#include "Models/AppError.h"
#include "Models/AuthContext.h"
#include "Models/GCloudResult.h"
#include "Models/ImpersonationMode.h"
#include "Models/Project.h"
#include "Models/ServiceAccount.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

// Lets AppError be a column type in the tables below.
Q_DECLARE_METATYPE(AppError)

class tst_Models : public QObject {
    Q_OBJECT
private slots:
    void enumsParseExactStringsOnly_data();
    void enumsParseExactStringsOnly();
    void projectEqualityAndHash();
    void serviceAccountJson();
    void contextAndAdcEquality();
    void appErrorTexts_data();
    void appErrorTexts();
    void appErrorHeadline_data();
    void appErrorHeadline();
    void appErrorDetails();
    void appErrorEquality();
    void resultSuccess();
};

// The kind column selects the enum and parses says whether the text must be accepted. Case
// matters: "USER" is accepted, "user" is not.
void tst_Models::enumsParseExactStringsOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::newRow("USER") << "account"
                          << "USER" << true;
    QTest::newRow("SERVICE_ACCOUNT") << "account"
                                     << "SERVICE_ACCOUNT" << true;
    QTest::newRow("user lower") << "account"
                                << "user" << false;
    QTest::newRow("Service_Account mixed") << "account"
                                           << "Service_Account" << false;
    QTest::newRow("account empty") << "account"
                                   << "" << false;
    QTest::newRow("ADC Only") << "mode"
                              << "ADC Only" << true;
    QTest::newRow("ADC only lower") << "mode"
                                    << "ADC only" << false;
    QTest::newRow("Both") << "mode"
                          << "Both" << true;
    QTest::newRow("authorized_user") << "adc"
                                     << "authorized_user" << true;
    QTest::newRow("Authorized_user") << "adc"
                                     << "Authorized_user" << false;
    QTest::newRow("adc empty") << "adc"
                               << "" << false;
    // This is a value in its own right, ADCType::none, and not the nullopt of a text that fails to
    // parse.
    QTest::newRow("none") << "adc"
                          << "none" << true;
}

void tst_Models::enumsParseExactStringsOnly()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, parses);
    // Accepted texts are converted back too, so fromString and stringValue must remain inverses. A
    // kind other than account or mode lands in the ADC branch.
    if (kind == u"account") {
        const auto type = AccountTypes::fromString(text);
        QCOMPARE(type.has_value(), parses);
        if (type)
            QCOMPARE(AccountTypes::stringValue(*type), text);
    } else if (kind == u"mode") {
        const auto mode = ImpersonationModes::fromString(text);
        QCOMPARE(mode.has_value(), parses);
        if (mode)
            QCOMPARE(ImpersonationModes::stringValue(*mode), text);
    } else {
        const auto type = ADCTypes::fromString(text);
        QCOMPARE(type.has_value(), parses);
        if (type)
            QCOMPARE(ADCTypes::stringValue(*type), text);
    }
    QCOMPARE(ADCTypes::fromString(QStringLiteral("none")), ADCType::none);
    // Does not depend on the row, and fixes the order of the cases as well as their presence. The
    // outer parentheses keep the preprocessor from splitting the braced list at its commas.
    QCOMPARE(
        ImpersonationModes::allCases(),
        (QList{ImpersonationMode::adcOnly, ImpersonationMode::cliOnly, ImpersonationMode::both}));
}

void tst_Models::projectEqualityAndHash()
{
    const Project plain{"p", "P", std::nullopt, false, std::nullopt};
    Project pinned = plain;
    pinned.isPinned = true;
    QVERIFY(plain != pinned);
    // The pinned flag counts for equality but not for the hash. That is allowed, since only equal
    // values must hash alike, and the set still holds both projects because it settles a collision
    // with ==.
    QCOMPARE(qHash(plain), qHash(pinned));
    const QSet<Project> set{plain, pinned};
    QCOMPARE(set.size(), 2);

    Project used = plain;
    used.lastUsed = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    QVERIFY(used != plain);
    // Built separately from the same instant, one second after the epoch, to show that lastUsed is
    // compared by value.
    Project usedAgain = plain;
    usedAgain.lastUsed = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    QCOMPARE(used, usedAgain);
}

void tst_Models::serviceAccountJson()
{
    const ServiceAccount unnamed{"sa@p.iam.gserviceaccount.com", "p", std::nullopt};
    // An absent name is left out of the JSON altogether, not written as null. Reading accepts both
    // forms, as the null case below shows.
    QVERIFY(!unnamed.toJson().contains(u"displayName"));
    QCOMPARE(ServiceAccount::fromJson(unnamed.toJson()), unnamed);

    const ServiceAccount named{"sa@p.iam.gserviceaccount.com", "p", QString("Deployer")};
    QCOMPARE(named.toJson().value(u"displayName").toString(), QString("Deployer"));
    QCOMPARE(ServiceAccount::fromJson(named.toJson()), named);

    // Text that is not a JSON object would yield an empty object here, so a typo in a literal
    // looks like missing fields.
    const auto parse = [](const char *json) {
        return ServiceAccount::fromJson(QJsonDocument::fromJson(json).object());
    };
    QCOMPARE(parse(R"({"email":"e","projectId":"p","displayName":null})"),
             (ServiceAccount{"e", "p", std::nullopt}));
    // A missing email or a projectId of the wrong type rejects the whole object; the number 7 is
    // not turned into text.
    QVERIFY(!parse(R"({"projectId":"p"})"));
    QVERIFY(!parse(R"({"email":"e","projectId":7})"));
    QVERIFY(named != unnamed);
    // Stricter than hashing demands, since unequal values may collide. It pins down that
    // displayName takes part in the hash.
    QVERIFY(qHash(named) != qHash(unnamed));
}

void tst_Models::contextAndAdcEquality()
{
    // The values are matched to members by position, so reordering the members of AuthContext
    // affects this line. Members after the listed ones take their defaults.
    AuthContext built{std::nullopt, std::nullopt, std::nullopt, std::nullopt, ADCState::empty};
    QCOMPARE(built, AuthContext::empty);
    built.adcState.isValid = true;
    QVERIFY(built != AuthContext::empty);

    const Project project{"p", "p", std::nullopt, false, std::nullopt};
    // A difference deep inside, in the project's pinned flag, must make the whole contexts
    // unequal.
    Project pinnedProject = project;
    pinnedProject.isPinned = true;
    AuthContext a;
    a.activeProject = project;
    AuthContext b;
    b.activeProject = pinnedProject;
    QVERIFY(a != b);

    ADCState absentQuota = ADCState::empty;
    ADCState emptyQuota = ADCState::empty;
    // An engaged empty string is not the same as no quota project, and both equality and hash must
    // tell them apart.
    emptyQuota.quotaProject = QString("");
    QVERIFY(absentQuota != emptyQuota);
    QVERIFY(qHash(absentQuota) != qHash(emptyQuota));
}

void tst_Models::appErrorTexts_data()
{
    QTest::addColumn<AppError>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("exit 1, empty stderr")
        << AppError::commandFailed(1, "") << "gcloud command failed (exit 1): ";
    // A negative exit code is printed with its sign, and line breaks in stderr survive, including
    // the last one.
    QTest::newRow("negative exit") << AppError::commandFailed(-9, "killed\nhard\n")
                                   << "gcloud command failed (exit -9): killed\nhard\n";
    // Stderr may contain QString placeholders. Inserting it first and then calling arg() again
    // would replace this %1.
    QTest::newRow("stderr with %1 kept")
        << AppError::commandFailed(2, "bad %1 arg") << "gcloud command failed (exit 2): bad %1 arg";
    QTest::newRow("unreadable, empty")
        << AppError::configFileUnreadable("") << "Could not read config file: ";
    QTest::newRow("parse, empty") << AppError::parseError("") << "Failed to parse gcloud output: ";
    QTest::newRow("unknown") << AppError::unknown("x") << "x";
    QTest::newRow("not found") << AppError::gcloudNotFound()
                               << "gcloud CLI not found. Please install the Google Cloud SDK.";
    QTest::newRow("timed out") << AppError::timedOut("gcloud projects list", 60)
                               << "gcloud projects list did not answer within 60 seconds and was "
                                  "stopped.";
}

void tst_Models::appErrorTexts()
{
    QFETCH(AppError, error);
    QFETCH(QString, text);
    QCOMPARE(error.errorDescription(), text);
}

// For a failed command the headline is the message after "ERROR:", with continuation lines joined
// by spaces until a blank line, a WARNING or gcloud's advice ends it.
void tst_Models::appErrorHeadline_data()
{
    QTest::addColumn<AppError>("error");
    QTest::addColumn<QString>("headline");
    QTest::newRow("the ERROR line after WARNING lines")
        << AppError::commandFailed(
               1, "WARNING: Python 3.8 is deprecated.\nWARNING: Your config is old.\n"
                  "ERROR: (gcloud.config.unset) Section [auth] has no property [x].\n")
        << "(gcloud.config.unset) Section [auth] has no property [x].";
    QTest::newRow("an ERROR message over two lines, up to the blank line")
        << AppError::commandFailed(
               1, "ERROR: (gcloud.auth.print-access-token) There was a problem refreshing\n"
                  "your current auth tokens.\n\nmore\n")
        << "(gcloud.auth.print-access-token) There was a problem refreshing your current auth "
           "tokens.";
    // The advice follows without a blank line, so "Please run:" itself has to end the message.
    QTest::newRow("gcloud's advice is no part of the headline")
        << AppError::commandFailed(
               1, "ERROR: (gcloud.auth.print-identity-token) Reauthentication failed.\n"
                  "Please run: gcloud auth login\n\nto obtain new credentials.\n")
        << "(gcloud.auth.print-identity-token) Reauthentication failed.";
    QTest::newRow("a WARNING after the ERROR line ends it")
        << AppError::commandFailed(2, "ERROR: offline\nWARNING: retrying\n") << "offline";
    // The blank first line is skipped and the indentation of the chosen line is trimmed.
    QTest::newRow("no ERROR line: the first line that says something")
        << AppError::commandFailed(1, "\n  Traceback (most recent call last):\n  File x\n")
        << "Traceback (most recent call last):";
    // With no stderr the colon goes too, unlike in errorDescription(), which ends in "(exit 1): "
    // for empty output.
    QTest::newRow("nothing on stderr")
        << AppError::commandFailed(3, "") << "gcloud command failed (exit 3)";
    QTest::newRow("other cases: the description")
        << AppError::configFileUnreadable("/c/active_config")
        << "Could not read config file: /c/active_config";
}

void tst_Models::appErrorHeadline()
{
    QFETCH(AppError, error);
    // QTEST fetches the named column for the current row and compares it with the result.
    QTEST(error.headline(), "headline");
}

// gcloud's output on a line of its own, as it came; other cases as described.
void tst_Models::appErrorDetails()
{
    // A line break follows the colon where errorDescription() has a space, so the first line of
    // stderr is not pushed to the right. The WARNING line that headline() would skip is kept.
    QCOMPARE(AppError::commandFailed(2, "WARNING: old\nERROR: offline\n").details(),
             QStringLiteral("gcloud command failed (exit 2):\nWARNING: old\nERROR: offline\n"));
    const AppError unreadable = AppError::configFileUnreadable("/c/active_config");
    QCOMPARE(unreadable.details(), unreadable.errorDescription());
}

// Both the case and its values count: "x" as unknown differs from "x" as parseError, and a failed
// command differs by exit code or by stderr alone.
void tst_Models::appErrorEquality()
{
    QCOMPARE(AppError::unknown("x"), AppError::unknown("x"));
    QVERIFY((AppError::unknown("x") != AppError::parseError("x")));
    QVERIFY((AppError::commandFailed(1, "a") != AppError::commandFailed(2, "a")));
    QVERIFY((AppError::commandFailed(1, "a") != AppError::commandFailed(1, "b")));
    QCOMPARE(AppError::gcloudNotFound(), AppError::gcloudNotFound());
}

// Zero alone is success; the negative code guards against a test such as "not greater than zero".
void tst_Models::resultSuccess()
{
    const auto withExit = [](int32_t code) { return GCloudResult{code, "", ""}; };
    QVERIFY(withExit(0).isSuccess());
    QVERIFY(!withExit(-1).isSuccess());
    QVERIFY(!withExit(2).isSuccess());
}

// These models need no GUI, so the tests run under QCoreApplication. The .moc include below
// supplies the meta-object code for the class defined here.
QTEST_GUILESS_MAIN(tst_Models)
#include "tst_Models.moc"
