// The ADC section: symbol, colour, description, quota line and badge per
// kind of credentials, and its two actions.
#include "TarnwickUI/ADCStatusView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ProgressRow.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"
#include "support/ViewFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using ViewFixtures::child;
using namespace std::chrono_literals;

namespace {
// Used both as a key's client e-mail and as the target of an impersonation, since ADCState keeps
// the two in the same field.
const QString keyEmail = QStringLiteral("ci@p1.iam.gserviceaccount.com");
}

class tst_ADCStatusView : public QObject {
    Q_OBJECT

private slots:
    void statusRowPerKind_data()
    {
        // The column names matter beyond the fetches: QTEST looks up "symbol" and "description" by
        // name.
        QTest::addColumn<ADCState>("adc");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("quotaLine"); // empty: no quota line

        // The only row in secondary colour and without a badge. The plain literals end up as
        // QString, which is what the columns hold.
        QTest::newRow("no ADC file") << ADCState::empty << "key" << false << "Not configured"
                                     << "";
        QTest::newRow("user credentials with a quota project")
            << ADCState{ADCType::userCredentials, QStringLiteral("billing-7"), std::nullopt, true}
            << "person.badge.key" << true << "User credentials"
            << "Quota: billing-7";
        QTest::newRow("a key naming its client e-mail")
            << ADCState{ADCType::serviceAccountKey, std::nullopt, keyEmail, true} << "key.fill"
            << true << keyEmail << "";
        // Without an e-mail the description falls back to the name of the kind; the same holds for
        // the impersonated row without a target.
        QTest::newRow("a key without an e-mail")
            << ADCState{ADCType::serviceAccountKey, std::nullopt, std::nullopt, true} << "key.fill"
            << true << "Service account key"
            << "";
        QTest::newRow("impersonated, with its target")
            << ADCState{ADCType::impersonatedServiceAccount, std::nullopt, keyEmail, true}
            << "bolt.badge.a" << true << keyEmail << "";
        QTest::newRow("impersonated, without a target")
            << ADCState{ADCType::impersonatedServiceAccount, std::nullopt, std::nullopt, true}
            << "bolt.badge.a" << true << "Impersonated service account"
            << "";
    }

    void statusRowPerKind()
    {
        QFETCH(ADCState, adc);
        QFETCH(bool, green);
        QFETCH(QString, quotaLine);
        StateHarness h;
        h.reader.adcState = adc;
        // The credentials are set on the reader before this call, whose final reload carries them
        // into the state.
        ViewFixtures::loadProjects(h, {});
        ADCStatusView view(h.state);
        ViewFixtures::show(view);

        // QTEST fetches the expected value itself, so symbol and description need no QFETCH above.
        QTEST(child<SymbolLabel>(view, "statusSymbol")->symbolName(), "symbol");
        QCOMPARE(child<SymbolLabel>(view, "statusSymbol")->color(),
                 Theme::color(green ? Theme::Color::green : Theme::Color::secondary));
        QTEST(child<ElidedLabel>(view, "description")->text(), "description");
        // isVisible() is true only if the parents are shown as well, so the view has to be on
        // screen before this check.
        QCOMPARE(child<ElidedLabel>(view, "quotaLine")->isVisible(), !quotaLine.isEmpty());
        if (!quotaLine.isEmpty())
            QCOMPARE(child<ElidedLabel>(view, "quotaLine")->text(), quotaLine);
        auto *configuredBadge = child<StatusBadge>(view, "configuredBadge");
        QCOMPARE(configuredBadge->isVisible(), adc.type != ADCType::none);
        // Text and icon are checked in every row, also where the badge is hidden.
        QCOMPARE(configuredBadge->text(), QStringLiteral("configured"));
        QCOMPARE(configuredBadge->icon(), std::optional(QStringLiteral("checkmark")));
    }

    void setQuotaProjectNeedsAnActiveProject()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        ADCStatusView view(h.state);
        ViewFixtures::show(view);
        auto *quotaButton = child<SmallButton>(view, "quotaButton");
        // Nothing is set as active project yet, so there is no quota project to offer, while
        // signing in needs none.
        QVERIFY(!quotaButton->isEnabled());
        QVERIFY(child<QPushButton>(view, "loginButton")->isEnabled());

        QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
        // Waits for the sign-in to end before the next action starts.
        QTRY_COMPARE(h.executor.running, 0);
        QCOMPARE(h.executor.count(GCloudCommand::applicationDefaultLogin()), 1);

        h.reader.active().project = QStringLiteral("p9");
        // reload() waits for the state, so the button can be checked without polling.
        ViewFixtures::reload(h);
        QVERIFY(quotaButton->isEnabled());
        QTest::mouseClick(quotaButton, Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        // The argument is the active project; this section's button takes no typed text.
        QCOMPARE(h.executor.count(GCloudCommand::setQuotaProject(QStringLiteral("p9"))), 1);
    }

    // While the browser sign-in waits, the section says so and offers to give it up.
    void aWaitingSignInCanBeCancelled()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        // This command does not end by itself, so the running count can only fall to zero through
        // the cancel button.
        h.executor.answer(GCloudCommand::applicationDefaultLogin(), ScriptedExecutor::never());
        ADCStatusView view(h.state);
        ViewFixtures::show(view);
        // With findChild() a missing button fails this test alone, where child() would abort the
        // whole suite.
        auto *cancel = view.findChild<QPushButton *>(QStringLiteral("cancelSignIn"));
        QVERIFY(cancel);
        QVERIFY(!cancel->isVisible());

        QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
        QTRY_VERIFY(cancel->isVisible());
        const auto labels = view.findChildren<QLabel *>();
        // Found by its text among the visible labels, so a hidden label with the same words does
        // not count.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->isVisible() &&
                   label->text() == QStringLiteral("Waiting for the sign-in in your browser...");
        }));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(h.executor.running, 0);
        QVERIFY(!cancel->isVisible());
        // Giving up the sign-in is the user's choice and must not be reported as an error.
        QVERIFY(!h.state.lastError());
    }

    // While the browser sign-in waits, a line says so, and that the link is
    // on the clipboard once it is; it goes when gcloud ends.
    void theSignInWaitsVisiblyAndSaysTheLinkWasCopied()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        h.executor.answer(GCloudCommand::applicationDefaultLogin(), {.delay = 300ms});
        ADCStatusView view(h.state);
        ViewFixtures::show(view);
        auto *waiting = child<ProgressRow>(view, "signInProgress");
        QVERIFY(!waiting->isVisible());
        // A link copied for no sign-in of ours says nothing.
        h.state.noteSignInLinkCopied();
        QVERIFY(!waiting->isVisible());

        QTest::mouseClick(child<QPushButton>(view, "loginButton"), Qt::LeftButton);
        QTRY_VERIFY(waiting->isVisible());
        QCOMPARE(waiting->text()->text(),
                 QStringLiteral("Waiting for the sign-in in your browser..."));
        h.state.noteSignInLinkCopied();
        QVERIFY(waiting->text()->text().contains(u"The sign-in link was copied"));
        QTRY_VERIFY(!waiting->isVisible());
        QCOMPARE(h.executor.running, 0);
    }
};

QTEST_MAIN(tst_ADCStatusView)
#include "tst_ADCStatusView.moc"
