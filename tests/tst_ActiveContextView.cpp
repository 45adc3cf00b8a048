// The context card: its rows, and copying the identity token with its
// feedback, on success and on failure, also after the card is gone, and the
// token's clearing from the clipboard.
#include "Desktop/SecretClipboard.h"
#include "TarnwickUI/ActiveContextView.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"
#include "support/ViewFixtures.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

using ViewFixtures::child;
using namespace std::chrono_literals;

namespace {

// The signed-in user, kept distinct from the impersonated service account so that a mixed-up row
// shows.
const QString account = QStringLiteral("ann@example.com");
const QString impersonated = QStringLiteral("deployer@p1.iam.gserviceaccount.com");

// One line of the card, reached by its widgets' names.
struct Row {
    QWidget *row;
    SymbolLabel *symbol;
    QLabel *label;
    ElidedLabel *value;
};

Row rowOf(const ActiveContextView &view, const QString &name)
{
    auto *row = child<QWidget>(view, name + "Row");
    return Row{row, child<SymbolLabel>(row, "symbol"), child<QLabel>(row, "label"),
               child<ElidedLabel>(row, "value")};
}

// Changes only the fake reader, so it has to come before the loadProjects() or reload() that
// brings the account into the state. The account is both listed as authenticated and made the
// active one.
void signIn(StateHarness &h)
{
    h.reader.authenticatedAccounts = {account};
    h.reader.active().account = account;
}

} // namespace

class tst_ActiveContextView : public QObject {
    Q_OBJECT

private slots:
    void regionAndZoneShowWhenSet()
    {
        StateHarness h;
        h.reader.active().project = QStringLiteral("p1");
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        QVERIFY(!rowOf(view, "region").row->isVisible());
        QVERIFY(!rowOf(view, "zone").row->isVisible());

        h.reader.active().region = QStringLiteral("europe-west1");
        ViewFixtures::reload(h);
        QVERIFY(rowOf(view, "region").row->isVisible());
        QCOMPARE(rowOf(view, "region").label->text(), QStringLiteral("Region"));
        QCOMPARE(rowOf(view, "region").value->text(), QStringLiteral("europe-west1"));
        QVERIFY(!rowOf(view, "zone").row->isVisible());
        // The environment's value is the one gcloud uses.
        h.reader.environmentProperties.zone = QStringLiteral("europe-west1-b");
        ViewFixtures::reload(h);
        QVERIFY(rowOf(view, "zone").row->isVisible());
        QCOMPARE(rowOf(view, "zone").value->text(), QStringLiteral("europe-west1-b"));
    }

    void theRuleThatAppliesTintsTheCardAndLabelsIt()
    {
        StateHarness h;
        h.reader.active().project = QStringLiteral("acme-dev");
        ViewFixtures::loadProjects(h, {});
        h.settings.setContextRules({ContextRule::suggested()});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        const QColor plain = view.grab().toImage().pixelColor(20, 5);
        QCOMPARE(view.rule(), std::nullopt);
        QVERIFY(view.findChildren<StatusBadge *>("ruleBadge").isEmpty());

        h.reader.active().project = QStringLiteral("acme-prod");
        ViewFixtures::reload(h);
        QVERIFY(view.rule());
        QCOMPARE(view.rule()->value, QStringLiteral("acme-prod"));
        auto *badge = child<StatusBadge>(view, "ruleBadge");
        QCOMPARE(badge->text(), QStringLiteral("PROD"));
        QCOMPARE(badge->color(), Theme::ruleColor(RuleColor::red));
        QCOMPARE(badge->filledText(), std::optional(Theme::ruleLabelText(RuleColor::red)));
        // The card's own colour, inside its border.
        const QColor tinted = view.grab().toImage().pixelColor(20, 5);
        QCOMPARE(tinted.rgba(), Theme::ruleCardBackground(RuleColor::red).rgba());
        QVERIFY(tinted != plain);

        // Rules changed in the settings apply at once.
        h.settings.setContextRules({});
        QCOMPARE(view.rule(), std::nullopt);
        QVERIFY(view.findChildren<StatusBadge *>("ruleBadge").isEmpty() ||
                !child<StatusBadge>(view, "ruleBadge")->isVisible());
    }

    void emptyContextShowsNoneAndCannotCopy()
    {
        StateHarness h;
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);

        QCOMPARE(rowOf(view, "project").value->text(), QStringLiteral("None"));
        QCOMPARE(rowOf(view, "account").value->text(), QStringLiteral("None"));
        QVERIFY(!rowOf(view, "impersonation").row->isVisible());
        QCOMPARE(rowOf(view, "adc").value->text(), QStringLiteral("Not configured"));
        QCOMPARE(child<QToolButton>(view, "copyButton")->text(),
                 QStringLiteral("Copy Identity Token"));
        QVERIFY(!child<QToolButton>(view, "copyButton")->isEnabled());
        QVERIFY(!child<Spinner>(view, "copySpinner")->isVisible());
    }

    void rowsShowTheIdTheAccountAndAnOrangeImpersonation()
    {
        StateHarness h;
        signIn(h);
        h.reader.active().project = QStringLiteral("p1");
        h.reader.active().impersonateServiceAccount = impersonated;
        ViewFixtures::loadProjects(h, {{"p1", "A Friendly Name"}});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);

        QCOMPARE(rowOf(view, "project").value->text(), QStringLiteral("p1"));
        QCOMPARE(rowOf(view, "account").value->text(), account);
        QVERIFY(rowOf(view, "impersonation").row->isVisible());
        QCOMPARE(rowOf(view, "impersonation").label->text(), QStringLiteral("Impersonating"));
        QCOMPARE(rowOf(view, "impersonation").value->text(), impersonated);
        const QColor orange = Theme::color(Theme::Color::orange);
        QCOMPARE(rowOf(view, "impersonation").symbol->symbolName(), QStringLiteral("bolt.fill"));
        QCOMPARE(rowOf(view, "impersonation").symbol->color(), orange);
        QCOMPARE(rowOf(view, "impersonation").value->palette().color(QPalette::WindowText), orange);
        QCOMPARE(rowOf(view, "project").symbol->color(), Theme::color(Theme::Color::secondary));
        QVERIFY(child<QToolButton>(view, "copyButton")->isEnabled());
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
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        QTEST(rowOf(view, "adc").value->text(), "shown");
    }

    // The card names the variables that decide part of the context, and only then.
    void environmentOverridesAreNamed()
    {
        StateHarness h;
        signIn(h);
        h.reader.active().project = QStringLiteral("p1");
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        auto *overrides = child<QWidget>(view, "environmentOverrides");
        auto *text = child<ElidedLabel>(view, "environmentOverridesText");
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
        QCOMPARE(rowOf(view, "project").value->text(), QStringLiteral("env-proj"));
        QCOMPARE(rowOf(view, "adc").row->toolTip(),
                 QStringLiteral("Credentials file: /keys/ci.json"));
    }

    void aSuccessfulCopyPutsExactlyTheTokenOnTheClipboard()
    {
        StateHarness h;
        signIn(h);
        // The output ends in a newline as a printed token does, and the clipboard must receive it
        // without one. The 50 ms hold the fetch open long enough to look at the button and the
        // spinner.
        h.executor.answer(
            GCloudCommand::printIdentityToken(),
            {.outcome = GCloudResult{0, QStringLiteral("eyJ.token.sig\n"), {}}, .delay = 50ms});
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        // Known contents beforehand, so the comparison below can only succeed if the copy replaced
        // them.
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));

        QElapsedTimer sinceClick;
        sinceClick.start();
        auto *copyButton = child<QToolButton>(view, "copyButton");
        QTest::mouseClick(copyButton, Qt::LeftButton);
        // Fetching: disabled, spinner, the label unchanged.
        QVERIFY(!copyButton->isEnabled());
        auto *copySpinner = child<Spinner>(view, "copySpinner");
        QVERIFY(copySpinner->isVisible());
        QCOMPARE(copyButton->text(), QStringLiteral("Copy Identity Token"));

        QTRY_COMPARE(copyButton->text(), QStringLiteral("Copied!"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eyJ.token.sig"));
        // Clipboard managers that honour this hint, such as KDE's, keep the contents out of their
        // history.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"),
                 QByteArray("secret"));
        // The card says how long the token stays there (the default: 30 s).
        const auto *note = child<QLabel>(view, "clipboardClearingNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Cleared from the clipboard 30 s after copying"));
        // The button stays disabled during the feedback too, so a second copy cannot start before
        // the label is back.
        QVERIFY(!copyButton->isEnabled());
        QVERIFY(copySpinner->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(copyButton->text(), QStringLiteral("Copy Identity Token"), 5000);
        // The fetch's 50 ms and the 1.5 s of "Copied!", measured from the
        // click so that polling late cannot shorten it (timers may fire a
        // little early).
        QVERIFY2(sinceClick.elapsed() >= 1400, qPrintable(QString::number(sinceClick.elapsed())));
        QVERIFY(copyButton->isEnabled());
        QVERIFY(!copySpinner->isVisible());
        // A copy that worked leaves no error behind.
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
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));

        auto *copyButton = child<QToolButton>(view, "copyButton");
        QTest::mouseClick(copyButton, Qt::LeftButton);
        QTRY_VERIFY(h.state.lastError().has_value());
        QCOMPARE(*h.state.lastError(),
                 AppError::commandFailed(1, QStringLiteral("ERROR: Reauthentication required.")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
        QCOMPARE(copyButton->text(), QStringLiteral("Copy Identity Token"));
        QVERIFY(copyButton->isEnabled());
        QVERIFY(!child<Spinner>(view, "copySpinner")->isVisible());
    }

    // The clearing belongs to the application's clipboard, not to the card:
    // it happens with the card gone, after the seconds the settings say.
    void theTokenIsClearedAfterTheSetDelayAlsoWithTheCardGone()
    {
        StateHarness h;
        signIn(h);
        // Set before the click, so that both the note and the clearing use one second instead of
        // the default.
        h.settings.setClipboardClearSeconds(1);
        h.executor.answer(GCloudCommand::printIdentityToken(),
                          ScriptedExecutor::success(QStringLiteral("eyJ.token.sig\n")));
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        // On the heap, so that the card can go while the clipboard object stays.
        auto *view = new ActiveContextView(h.state, clipboard);
        ViewFixtures::show(*view);
        QTest::mouseClick(child<QToolButton>(view, "copyButton"), Qt::LeftButton);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eyJ.token.sig"));
        // The clock starts when the polling has noticed the token, a little after the real copy.
        // The limit below is therefore 500 ms and not the full 1000.
        QElapsedTimer copied;
        copied.start();
        QCOMPARE(child<QLabel>(view, "clipboardClearingNote")->text(),
                 QStringLiteral("Cleared from the clipboard 1 s after copying"));
        delete view;

        // An empty text means cleared. The card no longer exists here, so the clearing has to come
        // from the clipboard object.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QString(), 5000);
        // Not at once: after about the second the settings say.
        QVERIFY2(copied.elapsed() >= 500, qPrintable(QString::number(copied.elapsed())));
    }

    void withZeroSecondsTheTokenStaysAndNothingSaysOtherwise()
    {
        StateHarness h;
        signIn(h);
        // Zero turns the clearing off; it does not mean clearing at once.
        h.settings.setClipboardClearSeconds(0);
        h.executor.answer(GCloudCommand::printIdentityToken(),
                          ScriptedExecutor::success(QStringLiteral("eyJ.token.sig")));
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        ActiveContextView view(h.state, clipboard);
        ViewFixtures::show(view);
        auto *copyButton = child<QToolButton>(view, "copyButton");
        QTest::mouseClick(copyButton, Qt::LeftButton);
        QTRY_COMPARE(copyButton->text(), QStringLiteral("Copied!"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eyJ.token.sig"));
        // The note would be wrong here, since nothing is going to clear the token.
        QVERIFY(!child<QLabel>(view, "clipboardClearingNote")->isVisible());
        // The button comes back after the feedback pause, which gives a mistaken early clearing
        // time to show before the last comparison.
        QTRY_VERIFY_WITH_TIMEOUT(copyButton->isEnabled(), 5000);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eyJ.token.sig"));
    }

    // The fetch outlives the card: it still copies, and touches nothing of it.
    void theCopyCompletesAfterTheCardIsGone()
    {
        StateHarness h;
        signIn(h);
        // With 50 ms of delay the card is deleted while the fetch is still running. This token has
        // no newline and must arrive just as it is.
        h.executor.answer(
            GCloudCommand::printIdentityToken(),
            {.outcome = GCloudResult{0, QStringLiteral("late-token"), {}}, .delay = 50ms});
        ViewFixtures::loadProjects(h, {});
        SecretClipboard clipboard;
        auto *view = new ActiveContextView(h.state, clipboard);
        ViewFixtures::show(*view);
        QTest::mouseClick(child<QToolButton>(view, "copyButton"), Qt::LeftButton);
        delete view;
        // The token has to reach the clipboard although the card that asked for it is gone.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("late-token"));

        // And once more with the card gone during the "Copied!" pause.
        view = new ActiveContextView(h.state, clipboard);
        ViewFixtures::show(*view);
        auto *copyButton = child<QToolButton>(view, "copyButton");
        QTest::mouseClick(copyButton, Qt::LeftButton);
        // The clipboard already holds this token from the first round, so the label is what shows
        // that the second copy has happened.
        QTRY_COMPARE(copyButton->text(), QStringLiteral("Copied!"));
        delete view;
        // Waits out the pause and 200 ms more, so that whatever follows the pause runs while the
        // test is still there to notice a use of the deleted card.
        QTest::qWait(int(ActiveContextView::copiedFeedbackDuration.count()) + 200);
    }
};

// The moc output is included below because the test class is declared in this source file.
QTEST_MAIN(tst_ActiveContextView)
#include "tst_ActiveContextView.moc"
