/*
 * Paints and fills the card describing the context gcloud works in, and offers a sign-in, an
 * identity token copy and a link to the web console. The constructor builds the widgets, then
 * connects the state object's signals to a set of update methods, each of which reads the state
 * afresh and refreshes its own part. The one long operation is copyIdentityToken, a coroutine that
 * may outlive the card; it shares m_isCopyingToken and m_tokenCopied with updateCopyRow, which
 * turns them into button text and spinner. The matched rule in m_rule drives badge, tooltip and
 * background colour.
 */
#include "TarnwickUI/ActiveContextView.h"

#include "Desktop/SecretClipboarding.h"
#include "GCloudStateManager/AuthStateManager.h"
#include "GCloudStateManager/ConsoleLink.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorotimer.h>

namespace {

QString adcDescription(ADCType type)
{
    switch (type) {
    case ADCType::userCredentials:
        return QObject::tr("User credentials");
    case ADCType::serviceAccountKey:
        return QObject::tr("Service account key");
    case ADCType::impersonatedServiceAccount:
        return QObject::tr("Impersonated SA");
    case ADCType::none:
        return QObject::tr("Not configured");
    }
    // Reached only by a value outside the enum; the row then shows an empty value.
    return {};
}

} // namespace

// The widgets are created first and the update methods run last, because these use the widgets
// without checking that they exist.
ActiveContextView::ActiveContextView(AuthStateManager &stateManager, SecretClipboarding &clipboard,
                                     QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_clipboard(clipboard), m_rows(new QWidget(this)),
      m_overrides(new QWidget(this)), m_overridesText(new ElidedLabel({}, Qt::ElideRight, this)),
      m_copyButton(new QToolButton(this)), m_spinner(new Spinner(12, this)),
      m_clearingNote(new QLabel(this))
{
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    m_spinner->setObjectName(QStringLiteral("copySpinner"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    // Kept as a member because updateRule adds a badge to it later. The stretch after the title
    // pushes that badge to the right edge.
    m_header = new QHBoxLayout;
    m_header->setSpacing(6);
    auto *title = new QLabel(tr("Active Context"), this);
    Theme::style(title, Theme::TextStyle::callout, Theme::Weight::semibold,
                 Theme::Color::secondary);
    m_header->addWidget(title);
    m_header->addStretch(1);
    layout->addLayout(m_header);

    // This layout must be installed before the first addRow, which appends to m_rows->layout().
    // The order of the addRow calls is the order on screen.
    auto *rowsLayout = new QVBoxLayout(m_rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(4);
    m_project =
        addRow(QStringLiteral("project"), QStringLiteral("folder.fill"), tr("Project"), false);
    m_account =
        addRow(QStringLiteral("account"), QStringLiteral("person.fill"), tr("Account"), false);
    m_impersonation = addRow(QStringLiteral("impersonation"), QStringLiteral("bolt.fill"),
                             tr("Impersonating"), true);
    m_region = addRow(QStringLiteral("region"), QStringLiteral("globe"), tr("Region"), false);
    m_zone = addRow(QStringLiteral("zone"), QStringLiteral("mappin"), tr("Zone"), false);
    m_adc = addRow(QStringLiteral("adc"), QStringLiteral("key.fill"), tr("ADC"), false);
    layout->addWidget(m_rows);

    m_cliCredentials = addCredentialLine(QStringLiteral("cliCredentials"), this);
    layout->addWidget(m_cliCredentials.line);
    // Each line's button gives up only its own sign-in.
    connect(m_cliCredentials.signIn, &QToolButton::clicked, this, [this] {
        // One button both starts and cancels. The state is asked at the moment of the press, so
        // the action does not depend on the label having been refreshed.
        if (m_state.isSigningIn(AuthStateManager::SignIn::gcloud))
            m_state.cancelSignIn(AuthStateManager::SignIn::gcloud);
        else
            m_state.triggerLogin();
    });
    m_adcCredentials = addCredentialLine(QStringLiteral("adcCredentials"), this);
    layout->addWidget(m_adcCredentials.line);
    connect(m_adcCredentials.signIn, &QToolButton::clicked, this, [this] {
        if (m_state.isSigningIn(AuthStateManager::SignIn::adc))
            m_state.cancelSignIn(AuthStateManager::SignIn::adc);
        else
            m_state.renewADCSignIn();
    });

    // gcloud started in this environment uses these variables whatever its
    // files say, so the card must not let a switch look like it changed them.
    m_overrides->setObjectName(QStringLiteral("environmentOverrides"));
    auto *overridesLayout = new QHBoxLayout(m_overrides);
    overridesLayout->setContentsMargins(0, 0, 0, 0);
    overridesLayout->setSpacing(6);
    auto *overridesSymbol =
        new SymbolLabel(QStringLiteral("terminal.fill"), Theme::color(Theme::Color::orange),
                        Theme::symbolSize(Theme::TextStyle::caption), m_overrides);
    overridesSymbol->setBoxWidth(14);
    overridesLayout->addWidget(overridesSymbol);
    // The label was created as a child of the card; it moves into the overrides row so that it is
    // hidden and shown with it.
    m_overridesText->setParent(m_overrides);
    m_overridesText->setObjectName(QStringLiteral("environmentOverridesText"));
    Theme::style(m_overridesText, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    overridesLayout->addWidget(m_overridesText, 1);
    layout->addWidget(m_overrides);

    layout->addWidget(Theme::divider(this));

    auto *copyRow = new QHBoxLayout;
    copyRow->setSpacing(6);
    const int calloutSize = Theme::symbolSize(Theme::TextStyle::callout);
    m_copyButton->setAutoRaise(true);
    m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_copyButton->setFont(Theme::font(Theme::TextStyle::callout));
    m_copyButton->setIconSize(QSize(calloutSize, calloutSize));
    Theme::setForeground(m_copyButton, Theme::color(Theme::Color::accent));
    // The returned task is dropped: a QCoro task starts at once and runs on without anyone holding
    // it.
    connect(m_copyButton, &QToolButton::clicked, this, [this] { copyIdentityToken(); });
    copyRow->addWidget(m_copyButton);
    copyRow->addWidget(m_spinner);
    copyRow->addStretch(1);
    m_consoleButton = new QToolButton(this);
    m_consoleButton->setObjectName(QStringLiteral("openConsoleButton"));
    m_consoleButton->setAutoRaise(true);
    m_consoleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_consoleButton->setFont(Theme::font(Theme::TextStyle::callout));
    m_consoleButton->setIconSize(QSize(calloutSize, calloutSize));
    m_consoleButton->setText(tr("Open in Console"));
    m_consoleButton->setAccessibleName(tr("Open in Console"));
    m_consoleButton->setIcon(
        Symbols::icon(QStringLiteral("globe"), Theme::color(Theme::Color::accent)));
    Theme::setForeground(m_consoleButton, Theme::color(Theme::Color::accent));
    connect(m_consoleButton, &QToolButton::clicked, this, [this] {
        // The address is worked out again at the press, so it belongs to the context of that
        // moment; without one the press does nothing.
        if (const auto url = ConsoleLink::forContext(m_state.currentContext()))
            QDesktopServices::openUrl(*url);
    });
    copyRow->addWidget(m_consoleButton);
    layout->addLayout(copyRow);

    m_audience = new QLineEdit(this);
    m_audience->setObjectName(QStringLiteral("audienceField"));
    m_audience->setFont(Theme::font(Theme::TextStyle::caption));
    m_audience->setPlaceholderText(tr("Audience (optional), e.g. https://my-service.run.app"));
    m_audience->setAccessibleName(tr("Identity token audience"));
    m_audience->setClearButtonEnabled(true);
    layout->addWidget(m_audience);

    m_clearingNote->setObjectName(QStringLiteral("clipboardClearingNote"));
    Theme::style(m_clearingNote, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_clearingNote->hide();
    layout->addWidget(m_clearingNote);
    // The note goes away when the clipboard object reports that its clearing is done, not by a
    // timer of the card's own.
    connect(&m_clipboard, &SecretClipboarding::clearingDone, m_clearingNote, &QLabel::hide);

    // One signal stands for any change of the context, so each part that depends on it is
    // refreshed. The credential lines are left out: they follow the health and sign-in signals
    // below.
    connect(&m_state, &AuthStateManager::currentContextChanged, this, [this] {
        updateRows();
        updateRule();
        updateOverrides();
        updateCopyRow();
        updateConsoleButton();
        updateAudience();
    });
    connect(&m_state, &AuthStateManager::credentialHealthChanged, this,
            &ActiveContextView::updateCredentials);
    connect(&m_state, &AuthStateManager::isSigningInChanged, this,
            &ActiveContextView::updateCredentials);
    // Editing the rules can change the match while the context stays the same, so the rule is
    // looked up again on its own.
    connect(&m_state.settingsStore(), &SettingsStoring::contextRulesChanged, this,
            &ActiveContextView::updateRule);
    // The first fill: the signals above report only later changes.
    updateRows();
    updateRule();
    updateOverrides();
    updateCopyRow();
    updateCredentials();
    updateConsoleButton();
    updateAudience();
}

// Builds a warning line with a text and a button, and returns its widgets. The name is the prefix
// of the object names: "cliCredentials" gives "cliCredentialsText" and "cliCredentialsSignIn".
ActiveContextView::CredentialLine ActiveContextView::addCredentialLine(const QString &name,
                                                                       QWidget *parent)
{
    CredentialLine line{new QWidget(parent), nullptr, nullptr};
    line.line->setObjectName(name);
    auto *layout = new QHBoxLayout(line.line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    line.text = new QLabel(line.line);
    line.text->setObjectName(name + QStringLiteral("Text"));
    Theme::style(line.text, Theme::TextStyle::caption, Theme::Weight::medium, Theme::Color::orange);
    layout->addWidget(line.text, 1);
    line.signIn = new QToolButton(line.line);
    line.signIn->setObjectName(name + QStringLiteral("SignIn"));
    line.signIn->setFont(Theme::font(Theme::TextStyle::caption));
    layout->addWidget(line.signIn);
    // Hidden until updateCredentials finds something to say.
    line.line->hide();
    return line;
}

// Turns the two credential checks into the two warning lines, with one lambda deciding for both.
void ActiveContextView::updateCredentials()
{
    const CredentialHealth &health = m_state.credentialHealth();
    const auto show = [](const CredentialLine &line, const CredentialCheck &check, bool signingIn,
                         const QString &needsText, const std::optional<QString> &noneText,
                         const QString &unreachableText) {
        // The text doubles as the switch for the whole line: states that leave it empty, such as
        // ok and unknown, hide the line.
        QString text;
        bool offersSignIn = false;
        switch (check.state) {
        case CredentialState::needsSignIn:
            text = needsText;
            offersSignIn = true;
            break;
        case CredentialState::none:
            // Without a noneText, missing credentials are not reported. The ADC line is called
            // that way, as its row in the card already has a wording for absent credentials.
            if (noneText) {
                text = *noneText;
                offersSignIn = true;
            }
            break;
        // A check that could not be made proves nothing about the credentials, so the line
        // explains itself but offers no sign-in.
        case CredentialState::unreachable:
            text = unreachableText;
            break;
        case CredentialState::ok:
        case CredentialState::unknown:
            break;
        }
        line.line->setVisible(!text.isEmpty());
        line.text->setText(text);
        // gcloud's whole message is one hover away; the line stays one line.
        line.line->setToolTip(check.details.value_or(QString()));
        line.signIn->setVisible(offersSignIn);
        // While this line's own sign-in runs, the button becomes its Cancel, matching what a press
        // does then. The accessible name is taken from the new text, so it must be set after it.
        line.signIn->setText(signingIn ? tr("Cancel") : tr("Sign in"));
        line.signIn->setAccessibleName(line.signIn->text());
    };
    show(m_cliCredentials, health.cli, m_state.isSigningIn(AuthStateManager::SignIn::gcloud),
         tr("gcloud needs a new sign-in"), tr("Not signed in to gcloud"),
         tr("gcloud: Google not reachable, sign-in not checked"));
    show(m_adcCredentials, health.adc, m_state.isSigningIn(AuthStateManager::SignIn::adc),
         tr("ADC needs a new sign-in"), std::nullopt,
         tr("ADC: Google not reachable, sign-in not checked"));
}

// Enables the console button when an address can be made for the context, and names in the tooltip
// the account it opens as.
void ActiveContextView::updateConsoleButton()
{
    const AuthContext &context = m_state.currentContext();
    const auto url = ConsoleLink::forContext(context);
    m_consoleButton->setEnabled(url.has_value());
    const std::optional<QString> account = valueOf(context.properties.account);
    const std::optional<QString> impersonated =
        valueOf(context.properties.impersonateServiceAccount);
    // Under impersonation gcloud acts as the service account but the browser does not, so the
    // tooltip names both. Passing both names to one arg() call replaces them in a single pass, so
    // a percent sign in the first cannot be taken for a place marker.
    if (account && impersonated)
        m_consoleButton->setToolTip(
            tr("Opens as %1: the console signs in people, not the service account %2 gcloud "
               "impersonates")
                .arg(*account, *impersonated));
    else if (account)
        m_consoleButton->setToolTip(tr("Opens as %1").arg(*account));
    else
        m_consoleButton->setToolTip(QString());
}

// Sets whether an audience can be typed, and swaps the field's content when the project changes.
void ActiveContextView::updateAudience()
{
    const std::optional<QString> project = valueOf(m_state.currentContext().properties.project);
    const std::optional<QString> refusal = m_state.audienceRefusal();
    // The field needs both a project, under which the audience is stored, and no refusal from the
    // state object. A refusal also replaces the usual tooltip with its reason.
    m_audience->setEnabled(!refusal && project.has_value());
    m_audience->setToolTip(refusal ? *refusal
                                   : tr("Copy Identity Token asks gcloud for a token with this "
                                        "audience; empty for gcloud's default"));
    // Context changes that keep the project must not touch what is being typed. If the region
    // changes while "acme" is active, the typed audience stays; a switch to "beta" replaces it
    // with the one stored for "beta", or empties the field.
    if (project == m_audienceProject)
        return;
    // Remembers whose audience the field holds; copyIdentityToken stores the text under this
    // project.
    m_audienceProject = project;
    m_audience->setText(
        project ? m_state.settingsStore().identityTokenAudience(*project).value_or(QString())
                : QString());
}

// Builds one row of symbol, label and value, appends it to the card and returns its widgets for
// updateRows. A highlighted row uses orange for both symbol and value.
ActiveContextView::Row ActiveContextView::addRow(const QString &name, const QString &symbol,
                                                 const QString &label, bool highlighted)
{
    const QColor tint = Theme::color(highlighted ? Theme::Color::orange : Theme::Color::secondary);
    Row row{new QWidget(m_rows), nullptr, nullptr, nullptr};
    row.row->setObjectName(name + QStringLiteral("Row"));
    auto *layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    row.symbol =
        new SymbolLabel(symbol, tint, Theme::symbolSize(Theme::TextStyle::callout), row.row);
    // The names "symbol", "label" and "value" repeat in every row; only the row's own name, such
    // as "projectRow", tells them apart.
    row.symbol->setObjectName(QStringLiteral("symbol"));
    row.symbol->setBoxWidth(14);
    layout->addWidget(row.symbol);

    row.label = new QLabel(label, row.row);
    row.label->setObjectName(QStringLiteral("label"));
    Theme::style(row.label, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    // A fixed width lines the values up in a column, though each row has a layout of its own.
    row.label->setFixedWidth(90);
    layout->addWidget(row.label);

    row.value = new ElidedLabel(QString(), Qt::ElideMiddle, row.row);
    row.value->setObjectName(QStringLiteral("value"));
    Theme::style(row.value, Theme::TextStyle::callout, Theme::Weight::medium,
                 highlighted ? Theme::Color::orange : Theme::Color::primary);
    layout->addWidget(row.value, 1);

    m_rows->layout()->addWidget(row.row);
    return row;
}

// Project, account and ADC are shown whatever the context holds, with a placeholder text when
// there is nothing; the impersonation, region and zone rows appear only with a value.
void ActiveContextView::updateRows()
{
    const AuthContext &context = m_state.currentContext();
    const QString none = tr("None");
    m_project.value->setText(context.activeProject ? context.activeProject->id : none);
    m_account.value->setText(context.activeAccount ? context.activeAccount->email : none);
    m_impersonation.row->setVisible(context.impersonatedServiceAccount.has_value());
    if (context.impersonatedServiceAccount)
        m_impersonation.value->setText(context.impersonatedServiceAccount->email);
    // A hidden row keeps its last text, which is harmless because the row is shown again only
    // together with a new value.
    const auto showOptional = [](const Row &row, const std::optional<SourcedValue> &value) {
        row.row->setVisible(value.has_value());
        if (value)
            row.value->setText(value->value);
    };
    showOptional(m_region, context.properties.region);
    showOptional(m_zone, context.properties.zone);
    m_adc.value->setText(adcDescription(context.adcState.type));
    // A screen reader reads each value with what it is ("Project: acme").
    for (const Row *row : {&m_project, &m_account, &m_impersonation, &m_region, &m_zone, &m_adc})
        row->value->setAccessibleName(row->label->text() + QStringLiteral(": ") +
                                      row->value->text());
    // The path is optional in the state; without it the tooltip is cleared so that an earlier path
    // does not linger.
    m_adc.row->setToolTip(
        context.adcState.path ? tr("Credentials file: %1").arg(*context.adcState.path) : QString());
}

// Looks up the rule that matches the current context and applies it to the badge, the tooltip and
// the card's colours.
void ActiveContextView::updateRule()
{
    const std::optional<ContextRuleMatch> rule = ContextRuleMatch::first(
        m_state.settingsStore().contextRules(), RuleSubject::of(m_state.currentContext()));
    // Without a change of match the badge and background are already right, so they are not
    // rebuilt on every context change.
    if (rule == m_rule)
        return;
    m_rule = rule;
    // The badge is replaced, not edited. It is hidden first because deleteLater waits for the
    // event loop, and the pointer is reset so that the case without a new badge leaves nothing
    // dangling.
    if (m_ruleBadge) {
        m_ruleBadge->hide();
        m_ruleBadge->deleteLater();
        m_ruleBadge = nullptr;
    }
    // A rule without a label still colours the card and sets the tooltip; only the badge is left
    // out.
    if (m_rule && !m_rule->rule.label.isEmpty()) {
        m_ruleBadge = StatusBadge::forRule(m_rule->rule, this);
        m_ruleBadge->setObjectName(QStringLiteral("ruleBadge"));
        m_header->addWidget(m_ruleBadge);
    }
    setToolTip(m_rule ? tr("%1 %2 matches the rule %3")
                            .arg(ContextRule::targetLabel(m_rule->rule.target), m_rule->value,
                                 m_rule->rule.pattern)
                      : QString());
    // paintEvent reads m_rule, so a repaint has to be requested; a changed colour alone would not
    // cause one.
    update();
}

// Lists the environment variables that override gcloud's configuration, or hides the row when
// there are none.
void ActiveContextView::updateOverrides()
{
    const QStringList variables = m_state.currentContext().environmentOverrides();
    m_overrides->setVisible(!variables.isEmpty());
    if (variables.isEmpty())
        return;
    // The label cuts long lists off at the right, so the tooltip repeats all the names.
    m_overridesText->setText(
        tr("From the environment: %1").arg(variables.join(QStringLiteral(", "))));
    m_overrides->setToolTip(
        tr("Corvel was started with %1 set. gcloud started with the same environment uses it "
           "whatever its configuration says: switching here changes the configuration only.")
            .arg(variables.join(QStringLiteral(", "))));
}

// Derives the copy button and the spinner from the two token flags and the context; the coroutine
// calls it after each change of those flags.
void ActiveContextView::updateCopyRow()
{
    const QString text = m_tokenCopied ? tr("Copied!") : tr("Copy Identity Token");
    const QString symbol =
        m_tokenCopied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard");
    m_copyButton->setText(text);
    m_copyButton->setAccessibleName(text);
    m_copyButton->setIcon(Symbols::icon(symbol, Theme::color(Theme::Color::accent)));
    // m_isCopyingToken stays set until the "Copied!" feedback is over, so a second copy cannot
    // start while the first still has flags to reset.
    m_copyButton->setEnabled(!m_isCopyingToken &&
                             m_state.currentContext().activeAccount.has_value());
    m_spinner->setVisible(m_isCopyingToken);
}

// Fetches an identity token and puts it on the clipboard, in steps around two suspensions. A
// failure goes to the state object as its last error and re-enables the button at once; a success
// shows "Copied!" for a while first.
QCoro::Task<> ActiveContextView::copyIdentityToken()
{
    // The fetch runs to its end even when the popup closes; the clipboard and
    // the state object outlive this card, the card itself may not. The token
    // goes nowhere but the clipboard: never to a log or a file.
    QPointer<ActiveContextView> self(this);
    // Taken as locals while the card surely exists: after a suspension, reaching m_state or
    // m_clipboard through a destroyed card would be undefined behaviour.
    AuthStateManager *state = &m_state;
    SecretClipboarding *clipboard = &m_clipboard;
    m_isCopyingToken = true;
    updateCopyRow();

    // The audience applies only where gcloud would take it; it is kept for
    // the project whether or not the copy works.
    std::optional<QString> audience;
    // A text of spaces alone counts as empty, which leaves the audience unset and so means
    // gcloud's default.
    if (m_audience->isEnabled() && !m_audience->text().trimmed().isEmpty())
        audience = m_audience->text().trimmed();
    // Done before the first suspension, while the field and m_audienceProject can still be read.
    // An emptied field passes an absent audience, so the stored one is not simply kept.
    if (m_audience->isEnabled() && m_audienceProject)
        state->settingsStore().setIdentityTokenAudience(*m_audienceProject, audience);
    // From here on the card may be gone: its members may be touched only after self has been
    // checked.
    const std::expected<QString, AppError> token = co_await state->fetchIdentityToken(audience);
    if (!token) {
        // Reported whether or not the card survived, since the error belongs to the state object.
        state->setLastError(token.error());
        if (self) {
            m_isCopyingToken = false;
            updateCopyRow();
        }
        co_return;
    }

    // Read now, not when the button was pressed: the settings may have changed meanwhile.
    const qint64 clearAfter = state->settingsStore().clipboardClearSeconds();
    clipboard->copySecret(*token, std::chrono::seconds(clearAfter));
    // The token is on the clipboard by now; without a card there is no feedback left to give.
    if (!self)
        co_return;
    m_tokenCopied = true;
    // Only a positive delay promises a clearing: 30 gives "Cleared from the clipboard 30 s after
    // copying". Otherwise the note is hidden, as one from an earlier copy could still be showing.
    if (clearAfter > 0) {
        m_clearingNote->setText(
            tr("Cleared from the clipboard %1 s after copying").arg(clearAfter));
        m_clearingNote->show();
    } else {
        m_clearingNote->hide();
    }
    updateCopyRow();

    // The card can be destroyed during this pause as well, hence the second check of self.
    co_await QCoro::sleepFor(copiedFeedbackDuration);
    if (!self)
        co_return;
    // Both flags are reset before the one update, so the button goes straight from "Copied!" to
    // its usual text, enabled again if an account is active.
    m_tokenCopied = false;
    m_isCopyingToken = false;
    updateCopyRow();
}

// Draws only the card behind the child widgets. The choice depends on m_rule, not on the badge, so
// a rule without a label colours the card too.
void ActiveContextView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // With a rule, the rule's colour, opaque and faint enough for every text on it.
    Theme::paintCard(painter, rect(), 8,
                     m_rule ? Theme::ruleCard(m_rule->rule.color)
                            : Theme::CardColors{Theme::color(Theme::Color::cardBackground),
                                                Theme::color(Theme::Color::separator)});
}
