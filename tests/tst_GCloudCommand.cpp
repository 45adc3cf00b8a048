/*
 * Pins down how a GCloudCommand value behaves: the argument list it expands to, whether it needs a
 * browser, when two commands count as equal, which payloads are refused before running, and which
 * command repairs a given ADCDrift. Two of the tests are table driven: a data slot fills rows of
 * command and expected result, and the slot it is paired with fetches one row at a time and
 * compares. The checks work on values alone and start no gcloud process. The tests share no state,
 * so each can run by itself.
 */
#include "CLI/GCloudCommand.h"

#include <QSet>
#include <QTest>

// Test table columns hold their cells as type-erased values looked up by meta type, so the command
// type is registered here, at global scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(GCloudCommand)

using Kind = GCloudCommand::Kind;

class tst_GCloudCommand : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the private slots through the meta-object and pairs a table with its test by
    // name: argumentVectors_data runs first, then argumentVectors once per row. Renaming one of
    // the two without the other breaks the pair.
    void argumentVectors_data();
    void argumentVectors();
    void equalityAndHash();
    void refusals_data();
    void refusals();
    void driftFixes();
};

void tst_GCloudCommand::argumentVectors_data()
{
    // The order of the columns must match the order in which cells are streamed into a row, and
    // QFETCH later asks for them by exactly these names and types.
    QTest::addColumn<GCloudCommand>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("requiresBrowser");

    // The browser flag defaults to false, so only the sign-in rows pass true: the two
    // application-default logins and the plain login.
    const auto row = [](const char *name, const GCloudCommand &command,
                        const QStringList &arguments, bool requiresBrowser = false) {
        QTest::newRow(name) << command << arguments << requiresBrowser;
    };
    row("listProjects", GCloudCommand::listProjects(),
        {"projects", "list", "--format=json", "--sort-by=projectId"});
    // Each list element is one process argument, so the blank needs no quoting: "my project" must
    // arrive as the fourth element, not as a fourth and a fifth.
    row("setProject with a blank stays one argument", GCloudCommand::setProject("my project"),
        {"config", "set", "project", "my project"});
    row("listAccounts", GCloudCommand::listAccounts(), {"auth", "list", "--format=json"});
    row("setAccount", GCloudCommand::setAccount("a@b.c"), {"config", "set", "account", "a@b.c"});
    row("listConfigurations", GCloudCommand::listConfigurations(),
        {"config", "configurations", "list", "--format=json"});
    row("activateConfiguration", GCloudCommand::activateConfiguration("work"),
        {"config", "configurations", "activate", "work"});
    row("createConfiguration", GCloudCommand::createConfiguration("work"),
        {"config", "configurations", "create", "work"});
    // With --quiet gcloud doesn't stop to ask for confirmation, which a delete otherwise does.
    row("deleteConfiguration ends with --quiet", GCloudCommand::deleteConfiguration("work"),
        {"config", "configurations", "delete", "work", "--quiet"});
    // An absent name drops the --configuration flag altogether instead of passing it with an empty
    // value.
    row("getConfigProperties, name absent: three arguments",
        GCloudCommand::getConfigProperties(std::nullopt), {"config", "list", "--format=json"});
    row("getConfigProperties, name joined to its flag",
        GCloudCommand::getConfigProperties(QString("default")),
        {"config", "list", "--configuration=default", "--format=json"});
    row("listServiceAccounts, project joined as the fourth",
        GCloudCommand::listServiceAccounts("p 1"),
        {"iam", "service-accounts", "list", "--project=p 1", "--format=json"});
    row("setImpersonation, no --quiet",
        GCloudCommand::setImpersonation("sa@p.iam.gserviceaccount.com"),
        {"config", "set", "auth/impersonate_service_account", "sa@p.iam.gserviceaccount.com"});
    row("clearImpersonation", GCloudCommand::clearImpersonation(),
        {"config", "unset", "auth/impersonate_service_account"});
    row("adcLoginWithImpersonation", GCloudCommand::adcLoginWithImpersonation("sa@p.iam"),
        {"auth", "application-default", "login", "--impersonate-service-account=sa@p.iam",
         "--quiet"},
        true);
    row("revokeADC", GCloudCommand::revokeADC(),
        {"auth", "application-default", "revoke", "--quiet"});
    row("applicationDefaultLogin", GCloudCommand::applicationDefaultLogin(),
        {"auth", "application-default", "login", "--quiet"}, true);
    row("setQuotaProject, no --quiet", GCloudCommand::setQuotaProject("q"),
        {"auth", "application-default", "set-quota-project", "q"});
    // Clearing uses the same subcommand as setting, with an empty string for the project. The
    // empty element has to stay in the list, since without it the subcommand would get no project
    // argument at all.
    row("clearQuotaProject: four arguments, the last empty", GCloudCommand::clearQuotaProject(),
        {"auth", "application-default", "set-quota-project", ""});
    row("printIdentityToken", GCloudCommand::printIdentityToken(),
        {"auth", "print-identity-token"});
    row("version", GCloudCommand::version(), {"version", "--format=json"});
    row("printAccessToken", GCloudCommand::printAccessToken(), {"auth", "print-access-token"});
    row("printADCAccessToken", GCloudCommand::printADCAccessToken(),
        {"auth", "application-default", "print-access-token"});
    row("login", GCloudCommand::login(), {"auth", "login", "--quiet"}, true);
    row("identity token for an audience",
        GCloudCommand::printIdentityToken("https://svc.run.app", std::nullopt),
        {"auth", "print-identity-token", "--audiences=https://svc.run.app"});
    // gcloud reads this command's impersonation from its command line only.
    row("identity token for an audience, impersonating",
        GCloudCommand::printIdentityToken("https://svc.run.app",
                                          QString("sa@p.iam.gserviceaccount.com")),
        {"auth", "print-identity-token",
         "--impersonate-service-account=sa@p.iam.gserviceaccount.com",
         "--audiences=https://svc.run.app", "--include-email"});
}

void tst_GCloudCommand::argumentVectors()
{
    QFETCH(GCloudCommand, command);
    QFETCH(QStringList, arguments);
    QFETCH(bool, requiresBrowser);
    // The lists are compared as a whole, so order, count and empty elements all matter: moving
    // --quiet to another place fails the row.
    QCOMPARE(GCloudCommands::arguments(command), arguments);
    QCOMPARE(command.requiresBrowser(), requiresBrowser);
}

void tst_GCloudCommand::equalityAndHash()
{
    QCOMPARE(GCloudCommand::setProject("a"), GCloudCommand::setProject("a"));
    // Equal commands must hash alike, or a hash container would miss an entry it already holds.
    QCOMPARE(qHash(GCloudCommand::setProject("a")), qHash(GCloudCommand::setProject("a")));
    QVERIFY(GCloudCommand::setProject("a") != GCloudCommand::setProject("b"));
    // Same payload, different case.
    QVERIFY(GCloudCommand::setProject("a") != GCloudCommand::setQuotaProject("a"));
    // Creating and deleting the same name carry identical payloads, so equality has to look at the
    // case as well as the text.
    QVERIFY(GCloudCommand::createConfiguration("a") != GCloudCommand::deleteConfiguration("a"));
    QVERIFY(qHash(GCloudCommand::setProject("a")) != qHash(GCloudCommand::setQuotaProject("a")));

    // Absent and empty configuration names are different commands.
    const auto absent = GCloudCommand::getConfigProperties(std::nullopt);
    // This is an optional that does hold a value, an empty string, whereas the one above holds
    // nothing.
    const auto empty = GCloudCommand::getConfigProperties(QString(""));
    QVERIFY(absent != empty);
    QVERIFY(qHash(absent) != qHash(empty));
    QCOMPARE(absent, GCloudCommand::getConfigProperties(std::nullopt));

    // Every case is distinct from every other, so a hash table keyed by them keeps all 19.
    const QList<GCloudCommand> all = {
        GCloudCommand::listProjects(),
        GCloudCommand::setProject("x"),
        GCloudCommand::listAccounts(),
        GCloudCommand::setAccount("x"),
        GCloudCommand::listConfigurations(),
        GCloudCommand::activateConfiguration("x"),
        GCloudCommand::createConfiguration("x"),
        GCloudCommand::deleteConfiguration("x"),
        GCloudCommand::getConfigProperties(QString("x")),
        GCloudCommand::listServiceAccounts("x"),
        GCloudCommand::setImpersonation("x"),
        GCloudCommand::clearImpersonation(),
        GCloudCommand::adcLoginWithImpersonation("x"),
        GCloudCommand::revokeADC(),
        GCloudCommand::applicationDefaultLogin(),
        GCloudCommand::setQuotaProject("x"),
        GCloudCommand::clearQuotaProject(),
        GCloudCommand::printIdentityToken(),
        GCloudCommand::version(),
        GCloudCommand::printAccessToken(),
        GCloudCommand::printADCAccessToken(),
        GCloudCommand::login(),
        GCloudCommand::printIdentityToken("x", std::nullopt),
    };
    // The same audience for another service account is another command.
    QVERIFY(qHash(GCloudCommand::printIdentityToken("x", QString("a"))) !=
            qHash(GCloudCommand::printIdentityToken("x", QString("b"))));
    QVERIFY(GCloudCommand::printIdentityToken("x", QString("a")) !=
            GCloudCommand::printIdentityToken("x", std::nullopt));
    // The set drops equal elements, so if two commands in the list compared equal, it would end up
    // smaller than the list.
    QSet<GCloudCommand> distinct(all.begin(), all.end());
    QCOMPARE(distinct.size(), all.size());
    // Ties list position to the numeric value of the kind: setProject sits at index 1, so its kind
    // must convert to 1. A new kind therefore has to be added to the list at the place its value
    // gives it, and reordering the kinds means reordering the list.
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(int(all[i].kind()), int(i));
}

void tst_GCloudCommand::refusals_data()
{
    QTest::addColumn<GCloudCommand>("command");
    QTest::addColumn<QString>("refusal"); // "" = may run

    // Shared ending of the expected messages. Each message is built from a description of the
    // payload, the value in quotes with control characters escaped, and the reason.
    const QString control = "it must not contain a line break or other control character";
    QTest::newRow("a plain value") << GCloudCommand::setProject("p-1") << "";
    QTest::newRow("an empty value is gcloud's to judge") << GCloudCommand::setProject("") << "";
    // Only a dash at the start is refused, because there gcloud could read the value as an option.
    QTest::newRow("a dash inside") << GCloudCommand::setAccount("a-b@c.d") << "";
    QTest::newRow("no payload") << GCloudCommand::clearQuotaProject() << "";
    QTest::newRow("no configuration named") << GCloudCommand::getConfigProperties({}) << "";
    QTest::newRow("unicode is fine") << GCloudCommand::createConfiguration("caf\u00e9") << "";
    QTest::newRow("leading dash")
        << GCloudCommand::deleteConfiguration("--help")
        << "Invalid configuration name \"--help\": it must not begin with \"-\"";
    QTest::newRow("newline, shown escaped")
        << GCloudCommand::setImpersonation("sa@x\n[core]")
        << "Invalid service-account e-mail \"sa@x\\n[core]\": " + control;
    // In the argument list this value follows "--project=", so it never starts an argument, yet
    // the check looks at the value itself and still refuses it.
    QTest::newRow("joined to an option, still refused")
        << GCloudCommand::listServiceAccounts("p\x01")
        << "Invalid project id \"p\\x01\": " + control;
    // U+0085 lies above the ASCII control range, so a check for codes below 0x20 alone would let
    // it through.
    QTest::newRow("C1 control") << GCloudCommand::setQuotaProject("p\u0085")
                                << "Invalid project id \"p\\x85\": " + control;
    QTest::newRow("an audience with a newline")
        << GCloudCommand::printIdentityToken("https://a\nb", std::nullopt)
        << "Invalid audience \"https://a\\nb\": " + control;
    // The audience is acceptable here, so the refusal has to come from the second value: both
    // values of this command are checked, and the message names the one that failed.
    QTest::newRow("an impersonated account like an option")
        << GCloudCommand::printIdentityToken("https://a", QString("--verbosity=debug"))
        << "Invalid service-account e-mail \"--verbosity=debug\": it must not begin with \"-\"";
    QTest::newRow("paragraph separator")
        << GCloudCommand::adcLoginWithImpersonation("a\u2029b")
        << "Invalid service-account e-mail \"a\\u2029b\": " + control;
}

void tst_GCloudCommand::refusals()
{
    QFETCH(GCloudCommand, command);
    QFETCH(QString, refusal);
    const auto refused = command.refusal();
    // No refusal becomes a null QString, which compares equal to the "" in the table, so one
    // comparison covers both outcomes.
    QCOMPARE(refused ? refused->errorDescription() : QString(), refusal);
    // Every value a command carries is named for the message.
    if (command.payload())
        QVERIFY(command.payloadDescription());
}

void tst_GCloudCommand::driftFixes()
{
    // The drift kind stays the same throughout, so the differing results below come from the fix
    // and its argument alone.
    const auto drift = [](ADCDrift::Fix fix, std::optional<QString> argument) {
        return ADCDrift{.kind = ADCDrift::Kind::quotaProject, .fix = fix, .fixArgument = argument};
    };
    QCOMPARE(GCloudCommand::fixing(drift(ADCDrift::Fix::setQuotaProject, "acme-prod")),
             GCloudCommand::setQuotaProject("acme-prod"));
    QCOMPARE(GCloudCommand::fixing(drift(ADCDrift::Fix::impersonateForADC, "sa@p.com")),
             GCloudCommand::adcLoginWithImpersonation("sa@p.com"));
    QCOMPARE(GCloudCommand::fixing(drift(ADCDrift::Fix::signInForADC, std::nullopt)),
             GCloudCommand::applicationDefaultLogin());
    QCOMPARE(GCloudCommand::fixing(drift(ADCDrift::Fix::none, std::nullopt)), std::nullopt);
    // This fix needs a project to set. Without an argument the result is no command, not a
    // setQuotaProject with an empty value, which would produce the same arguments as clearing the
    // quota project.
    QCOMPARE(GCloudCommand::fixing(drift(ADCDrift::Fix::setQuotaProject, std::nullopt)),
             std::nullopt);
}

// Generates a main with a core application and no GUI, enough for value checks. The moc include
// after it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(tst_GCloudCommand)
#include "tst_GCloudCommand.moc"
