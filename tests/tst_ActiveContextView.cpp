// The context card: its rows, and copying the identity token with its
// feedback, on success and on failure, also after the card is gone.
#include "TarnwickUI/ActiveContextView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"
#include "support/ViewFixtures.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

const QString account = QStringLiteral("ann@example.com");
const QString impersonated = QStringLiteral("deployer@p1.iam.gserviceaccount.com");

void signIn(StateHarness &h)
{
    h.reader.authenticatedAccounts = {account};
    h.reader.active().account = account;
}

} // namespace

class TestActiveContextView : public QObject {
    Q_OBJECT

private slots:
    void emptyContextShowsNoneAndCannotCopy()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        ActiveContextView view(h.state);
        ViewFixtures::show(view);

        QCOMPARE(view.projectRow().value->text(), QStringLiteral("None"));
        QCOMPARE(view.accountRow().value->text(), QStringLiteral("None"));
        QVERIFY(!view.impersonationRow().row->isVisible());
        QCOMPARE(view.adcRow().value->text(), QStringLiteral("Not configured"));
        QCOMPARE(view.copyButton()->text(), QStringLiteral("Copy Identity Token"));
        QVERIFY(!view.copyButton()->isEnabled());
        QVERIFY(!view.copySpinner()->isVisible());
    }

    void rowsShowTheIdTheAccountAndAnOrangeImpersonation()
    {
        StateHarness h;
        signIn(h);
        h.reader.active().project = QStringLiteral("p1");
        h.reader.active().impersonateServiceAccount = impersonated;
        ViewFixtures::loadProjects(h, {{"p1", "A Friendly Name"}});
        ActiveContextView view(h.state);
        ViewFixtures::show(view);

        QCOMPARE(view.projectRow().value->text(), QStringLiteral("p1"));
        QCOMPARE(view.accountRow().value->text(), account);
        QVERIFY(view.impersonationRow().row->isVisible());
        QCOMPARE(view.impersonationRow().label->text(), QStringLiteral("Impersonating"));
        QCOMPARE(view.impersonationRow().value->text(), impersonated);
        const QColor orange = Theme::color(Theme::Color::orange);
        QCOMPARE(view.impersonationRow().symbol->symbolName(), QStringLiteral("bolt.fill"));
        QCOMPARE(view.impersonationRow().symbol->color(), orange);
        QCOMPARE(view.impersonationRow().value->palette().color(QPalette::WindowText), orange);
        QCOMPARE(view.projectRow().symbol->color(), Theme::color(Theme::Color::secondary));
        QVERIFY(view.copyButton()->isEnabled());
    }

    void adcRowPerKind_data()
    {
        QTest::addColumn<ADCType>("type");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user") << ADCType::userCredentials << "User credentials";
        QTest::newRow("key") << ADCType::serviceAccountKey << "Service account key";
        QTest::newRow("impersonated") << ADCType::impersonatedServiceAccount << "Impersonated SA";
        QTest::newRow("none") << ADCType::none << "Not configured";
    }

    void adcRowPerKind()
    {
        QFETCH(ADCType, type);
        StateHarness h;
        h.reader.adcState = {type, std::nullopt, impersonated, type != ADCType::none};
        ViewFixtures::loadProjects(h, {});
        ActiveContextView view(h.state);
        QTEST(view.adcRow().value->text(), "shown");
    }

    // The card names the variables that decide part of the context, and only then.
    void environmentOverridesAreNamed()
    {
        StateHarness h;
        signIn(h);
        h.reader.active().project = QStringLiteral("p1");
        ViewFixtures::loadProjects(h, {});
        ActiveContextView view(h.state);
        ViewFixtures::show(view);
        auto *overrides = view.findChild<QWidget *>(QStringLiteral("environmentOverrides"));
        auto *text = view.findChild<ElidedLabel *>(QStringLiteral("environmentOverridesText"));
        QVERIFY(overrides && text);
        QVERIFY(!overrides->isVisible());

        h.reader.environmentProperties.project = QStringLiteral("env-proj");
        h.reader.adcState = {.type = ADCType::serviceAccountKey,
                             .isValid = true,
                             .path = QStringLiteral("/keys/ci.json"),
                             .source = ValueSource::environment};
        h.reader.activeName = QStringLiteral("ci");
        h.reader.activeNameSource = ValueSource::environment;
        ViewFixtures::loadProjects(h, {});
        QVERIFY(overrides->isVisible());
        QCOMPARE(text->text(),
                 QStringLiteral("From the environment: CLOUDSDK_ACTIVE_CONFIG_NAME, "
                                "CLOUDSDK_CORE_PROJECT, GOOGLE_APPLICATION_CREDENTIALS"));
        QCOMPARE(view.projectRow().value->text(), QStringLiteral("env-proj"));
        QCOMPARE(view.adcRow().row->toolTip(), QStringLiteral("Credentials file: /keys/ci.json"));
    }

    void aSuccessfulCopyPutsExactlyTheTokenOnTheClipboard()
    {
        StateHarness h;
        signIn(h);
        h.executor.answer(
            GCloudCommand::printIdentityToken(),
            {.outcome = GCloudResult{0, QStringLiteral("eyJ.token.sig\n"), {}}, .delay = 50ms});
        ViewFixtures::loadProjects(h, {});
        ActiveContextView view(h.state);
        ViewFixtures::show(view);
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));

        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        // Fetching: disabled, spinner, the label unchanged.
        QVERIFY(!view.copyButton()->isEnabled());
        QVERIFY(view.copySpinner()->isVisible());
        QCOMPARE(view.copyButton()->text(), QStringLiteral("Copy Identity Token"));

        QTRY_COMPARE(view.copyButton()->text(), QStringLiteral("Copied!"));
        QElapsedTimer copied;
        copied.start();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eyJ.token.sig"));
        QVERIFY(!view.copyButton()->isEnabled());
        QVERIFY(view.copySpinner()->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(view.copyButton()->text(), QStringLiteral("Copy Identity Token"),
                                  5000);
        QVERIFY2(copied.elapsed() >= 1400, qPrintable(QString::number(copied.elapsed())));
        QVERIFY(view.copyButton()->isEnabled());
        QVERIFY(!view.copySpinner()->isVisible());
        QCOMPARE(h.state.lastError(), std::nullopt);
    }

    void aFailedCopyLeavesTheClipboardAndShowsTheError()
    {
        StateHarness h;
        signIn(h);
        h.executor.answer(
            GCloudCommand::printIdentityToken(),
            ScriptedExecutor::exit(1, QStringLiteral("ERROR: Reauthentication required.")));
        ViewFixtures::loadProjects(h, {});
        ActiveContextView view(h.state);
        ViewFixtures::show(view);
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));

        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        QTRY_VERIFY(h.state.lastError().has_value());
        QCOMPARE(*h.state.lastError(),
                 AppError::commandFailed(1, QStringLiteral("ERROR: Reauthentication required.")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
        QVERIFY(!view.tokenCopied());
        QCOMPARE(view.copyButton()->text(), QStringLiteral("Copy Identity Token"));
        QVERIFY(view.copyButton()->isEnabled());
        QVERIFY(!view.copySpinner()->isVisible());
    }

    // The fetch outlives the card: it still copies, and touches nothing of it.
    void theCopyCompletesAfterTheCardIsGone()
    {
        StateHarness h;
        signIn(h);
        h.executor.answer(
            GCloudCommand::printIdentityToken(),
            {.outcome = GCloudResult{0, QStringLiteral("late-token"), {}}, .delay = 50ms});
        ViewFixtures::loadProjects(h, {});
        auto *view = new ActiveContextView(h.state);
        ViewFixtures::show(*view);
        QTest::mouseClick(view->copyButton(), Qt::LeftButton);
        delete view;
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("late-token"));

        // And once more with the card gone during the "Copied!" pause.
        view = new ActiveContextView(h.state);
        ViewFixtures::show(*view);
        QTest::mouseClick(view->copyButton(), Qt::LeftButton);
        QTRY_COMPARE(view->copyButton()->text(), QStringLiteral("Copied!"));
        delete view;
        QTest::qWait(int(ActiveContextView::copiedFeedbackDuration.count()) + 200);
    }
};

QTEST_MAIN(TestActiveContextView)
#include "tst_ActiveContextView.moc"
