// "Open in Console": the address for a context (encoded, as the user even
// when gcloud impersonates), `corvel open --print` for the global and a
// per-shell context, `corvel open` through the desktop's handler (a test
// xdg-open), and the popup's two actions through Qt's URL handler.
#include "support/CorvelRun.h"
#include "support/TempGCloudDir.h"
#include "support/ViewFixtures.h"

#include "Desktop/SecretClipboard.h"
#include "GCloudStateManager/ConsoleLink.h"
#include "TarnwickUI/ActiveContextView.h"
#include "TarnwickUI/ProjectSwitcherView.h"
#include "TarnwickUI/SwitchGuard.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QMenu>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

AuthContext contextOf(const std::optional<QString> &project, const std::optional<QString> &account,
                      const std::optional<QString> &impersonating = std::nullopt)
{
    // A value not given leaves its property unset instead of storing an empty string, so the rows
    // below can test for missing values.
    AuthContext context;
    if (project)
        context.properties.project = SourcedValue{*project};
    if (account)
        context.properties.account = SourcedValue{*account};
    if (impersonating)
        context.properties.impersonateServiceAccount = SourcedValue{*impersonating};
    return context;
}

} // namespace

// Receives what QDesktopServices would hand to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived, so last() is the most recent.
    QList<QUrl> opened;
public slots:
    // Has to be a slot taking a QUrl, because QDesktopServices calls it by its name.
    void open(const QUrl &url) { opened.append(url); }
};

// The address rules are tested directly in a table and the popup on the state harness. The command
// line runs need a real gcloud with a temporary configuration and are skipped where there is none.
class tst_ConsoleLink : public QObject {
    Q_OBJECT
private slots:
    void addresses_data()
    {
        QTest::addColumn<AuthContext>("context");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // empty: refused
        const QString base = QStringLiteral("https://console.cloud.google.com/");
        QTest::newRow("dashboard") << contextOf("acme-dev", "me@example.com") << ""
                                   << base + "?project=acme-dev&authuser=me@example.com";
        // Slashes at both ends of the page are dropped: "/run/" gives "run", without a double
        // slash after the host.
        QTest::newRow("a page") << contextOf("acme-dev", "me@example.com") << "/run/"
                                << base + "run?project=acme-dev&authuser=me@example.com";
        QTest::newRow("a deeper page")
            << contextOf("acme-dev", "me@example.com") << "iam-admin/iam"
            << base + "iam-admin/iam?project=acme-dev&authuser=me@example.com";
        // The console signs in people: as the user, not the service account.
        QTest::newRow("impersonating")
            << contextOf("acme-dev", "me@example.com", "sa@acme-dev.iam.gserviceaccount.com") << ""
            << base + "?project=acme-dev&authuser=me@example.com";
        // The account's service account domain decides this, not impersonation, which is not set
        // here. The project stays in the address.
        QTest::newRow("signed in as a service account: no authuser")
            << contextOf("acme-dev", "ci@acme-dev.iam.gserviceaccount.com") << ""
            << base + "?project=acme-dev";
        QTest::newRow("no project, no account")
            << contextOf(std::nullopt, std::nullopt) << "" << base;
        // Values from files cannot add to the address or leave their place.
        QTest::newRow("a value with & and #")
            << contextOf("a&authuser=evil#x", "me+tag@example.com") << ""
            << base + "?project=a%26authuser%3Devil%23x&authuser=me%2Btag@example.com";
        // The question mark turns into %3F, so the page cannot start a query of its own. The
        // double slash shrinks to one, so "evil.example.com" stays a part of the path. Without an
        // account there is no authuser either.
        QTest::newRow("a page with a query and a host")
            << contextOf("p", std::nullopt) << "run?x=1//evil.example.com"
            << base + "run%3Fx=1/evil.example.com?project=p";
        // A page with ".." is refused as a whole instead of being shortened to what is left.
        QTest::newRow("a page that climbs") << contextOf("p", std::nullopt) << "run/../.."
                                            << "";
        // The line break is at the very end, where trimming would hide it; the page is refused all
        // the same.
        QTest::newRow("a control character") << contextOf("p", std::nullopt) << "run\n"
                                             << "";
    }
    void addresses()
    {
        QFETCH(AuthContext, context);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // An empty path in the table stands for no page given at all.
        const auto url = ConsoleLink::forContext(
            context, path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        if (expected.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url);
        // The fully encoded form is compared because the default one may show some escapes
        // decoded, which would hide a missing %26 or %2B.
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
        QCOMPARE(url->host(), ConsoleLink::host);
    }

    // The global context, then this shell's: CLOUDSDK_* variables win, as
    // they do for gcloud started in the same shell.
    void openPrintsForTheGlobalAndThisShellsContext()
    {
        SKIP_WITHOUT_GCLOUD();
        TempGCloudDir gcloud;
        QVERIFY(gcloud.gcloud({"config", "set", "project", "acme-dev"}).exitCode == 0);
        QVERIFY(gcloud.gcloud({"config", "set", "account", "me@example.com"}).exitCode == 0);
        // The variables set further down go into this copy only, so the first run sees just what
        // the two config commands stored.
        QProcessEnvironment environment = gcloud.environment();
        const CorvelRun global = runCorvel(environment, {"open", "--print"});
        QCOMPARE(global.exitCode, 0);
        // Standard output is the address and one line break, nothing else, so a script can use it
        // as it is. With no impersonation there is nothing to explain on standard error.
        QCOMPARE(QString::fromUtf8(global.stdOut),
                 QStringLiteral("https://console.cloud.google.com/"
                                "?project=acme-dev&authuser=me@example.com\n"));
        QCOMPARE(global.stdErr, QString());

        environment.insert("CLOUDSDK_CORE_PROJECT", "acme-prod");
        environment.insert("CLOUDSDK_AUTH_IMPERSONATE_SERVICE_ACCOUNT",
                           "deployer@acme-prod.iam.gserviceaccount.com");
        const CorvelRun shell = runCorvel(environment, {"open", "logs/query", "--print"});
        QCOMPARE(shell.exitCode, 0);
        QCOMPARE(QString::fromUtf8(shell.stdOut),
                 QStringLiteral("https://console.cloud.google.com/logs/query"
                                "?project=acme-prod&authuser=me@example.com\n"));
        // Said on standard error: the console opens as the user.
        QVERIFY(shell.stdErr.contains("opens as me@example.com"));
        QVERIFY(shell.stdErr.contains("deployer@acme-prod.iam.gserviceaccount.com"));

        // One page at most: a second one is a usage error with exit code 2.
        QCOMPARE(runCorvel(environment, {"open", "a", "b"}).exitCode, 2);
    }

    // Without --print the address goes to the desktop's handler, as one argument.
    void openHandsTheAddressToXdgOpen()
    {
        SKIP_WITHOUT_GCLOUD();
        TempGCloudDir gcloud;
        QVERIFY(gcloud.gcloud({"config", "set", "project", "acme-dev"}).exitCode == 0);
        QTemporaryDir bin;
        const QString received = bin.filePath("received");
        QFile handler(bin.filePath("xdg-open"));
        QVERIFY(handler.open(QIODevice::WriteOnly));
        // The script writes each argument followed by a bar. The expected text has a single bar at
        // its end, so an address split at "&" or "?" by a shell would show up as a different text.
        handler.write("#!/bin/sh\nprintf '%s|' \"$@\" > '" + received.toUtf8() + "'\n");
        // Closing writes the buffered script out before it is run.
        handler.close();
        // Without the execute permission a search of PATH would pass over this file.
        handler.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = gcloud.environment();
        // The test's directory comes first, so its xdg-open is found before an installed one. The
        // rest of PATH stays, as other programs are still looked up there.
        environment.insert("PATH", bin.path() + ":" + environment.value("PATH"));
        const CorvelRun run = runCorvel(environment, {"open", "run"});
        QCOMPARE(run.exitCode, 0);
        // The handler runs detached: wait for what it wrote.
        const auto written = [&received] {
            // Until the handler has created its file this gives an empty string, so the comparison
            // below keeps trying instead of failing at once.
            QFile file(received);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_COMPARE(written(),
                     QStringLiteral("https://console.cloud.google.com/run?project=acme-dev|"));
    }

    void thePopupsActionsOpenTheConsole()
    {
        UrlCatcher catcher;
        // The handler is set for the whole process and keeps a pointer to the local catcher. The
        // scope guard is declared after the catcher, so it removes the handler before the catcher
        // is destroyed, even when a check returns early.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        auto unset =
            qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        StateHarness h;
        h.reader.active().project = QStringLiteral("acme-dev");
        h.reader.active().account = QStringLiteral("me@example.com");
        h.reader.active().impersonateServiceAccount =
            QStringLiteral("sa@acme-dev.iam.gserviceaccount.com");
        // The active properties are filled in before this call, so that they are there when the
        // state is loaded.
        ViewFixtures::loadProjects(h, {{"acme-dev", "Dev"}, {"acme-prod", "Prod"}});

        SecretClipboard clipboard;
        ActiveContextView card(h.state, clipboard);
        ViewFixtures::show(card);
        auto *button = ViewFixtures::child<QToolButton>(card, QStringLiteral("openConsoleButton"));
        // With impersonation active, the tooltip has to name the account the console will open as,
        // which is not the one gcloud acts as.
        QVERIFY(button->toolTip().contains(QStringLiteral("Opens as me@example.com")));
        button->click();
        // Comparing the whole list also shows that one click opens one address.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://console.cloud.google.com/"
                                                  "?project=acme-dev&authuser=me@example.com")});

        // A project's menu opens that project, without switching to it.
        SwitchGuard guard(h.state);
        ProjectSwitcherView switcher(h.state, guard);
        // The caller owns the returned menu. It is declared after the switcher, so it is deleted
        // first.
        std::unique_ptr<QMenu> menu(switcher.contextMenuFor(QStringLiteral("acme-prod")));
        QAction *open = menu->findChild<QAction *>(QStringLiteral("openInConsoleAction"));
        QVERIFY(open);
        // The action is triggered without showing the menu, so no popup has to be handled.
        open->trigger();
        // The project is the one the menu was made for, while the account still comes from the
        // current context.
        QCOMPARE(catcher.opened.last(), QUrl("https://console.cloud.google.com/"
                                             "?project=acme-prod&authuser=me@example.com"));
        // The current project is still acme-dev, so opening acme-prod changed nothing in the
        // state.
        QCOMPARE(valueOf(h.state.currentContext().properties.project), QStringLiteral("acme-dev"));
    }
};

QTEST_MAIN(tst_ConsoleLink)
#include "tst_ConsoleLink.moc"
