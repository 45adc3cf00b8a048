/*
 * Keeps a compact section on the Application Default Credentials in step with the state object.
 * Three update methods share the work: updateStatus for the kind of credentials and quota project,
 * updateSignIn for the waiting row, updateDrift for the list of disagreements. A context change
 * runs the first and the last, sign-in signals run the middle one, and the constructor runs all
 * three once to fill the widgets. Presses are passed to the state object, and their effect is seen
 * when it signals back.
 */
#include "TarnwickUI/ADCStatusView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ProgressRow.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Appearance {
    QString symbol;
    QString description;
};

// Kinds that carry a client e-mail show it as their description and fall back to a general name
// without one. User credentials and absent credentials have fixed texts, whatever clientEmail
// holds.
Appearance appearanceOf(const ADCState &state)
{
    switch (state.type) {
    case ADCType::userCredentials:
        return {QStringLiteral("person.badge.key"), QObject::tr("User credentials")};
    case ADCType::serviceAccountKey:
        return {QStringLiteral("key.fill"),
                state.clientEmail.value_or(QObject::tr("Service account key"))};
    case ADCType::impersonatedServiceAccount:
        return {QStringLiteral("bolt.badge.a"),
                state.clientEmail.value_or(QObject::tr("Impersonated service account"))};
    case ADCType::none:
        return {QStringLiteral("key"), QObject::tr("Not configured")};
    }
    // Reached only by a value outside the enum; both texts are then empty.
    return {};
}

} // namespace

// m_signInProgress is created inside m_signInRow, so the header must keep declaring m_signInRow
// before it.
ADCStatusView::ADCStatusView(AuthStateManager &stateManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager),
      m_symbol(new SymbolLabel(QStringLiteral("key"), Theme::color(Theme::Color::secondary),
                               Theme::symbolSize(Theme::TextStyle::callout), this)),
      m_description(new ElidedLabel(QString(), Qt::ElideMiddle, this)),
      m_quota(new ElidedLabel(QString(), Qt::ElideRight, this)),
      m_badge(new StatusBadge(tr("configured"), Theme::color(Theme::Color::green),
                              QStringLiteral("checkmark"), this)),
      m_login(new SmallButton(tr("ADC Login"), this)),
      m_setQuota(new SmallButton(tr("Set Quota Project"), this)), m_signInRow(new QWidget(this)),
      m_signInProgress(new ProgressRow(QMargins(), m_signInRow)), m_driftRows(new QWidget(this))
{
    m_signInProgress->setObjectName(QStringLiteral("signInProgress"));
    m_symbol->setObjectName(QStringLiteral("statusSymbol"));
    m_description->setObjectName(QStringLiteral("description"));
    m_quota->setObjectName(QStringLiteral("quotaLine"));
    m_badge->setObjectName(QStringLiteral("configuredBadge"));
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_setQuota->setObjectName(QStringLiteral("quotaButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        new SectionHeader(tr("Application Default Credentials"), QStringLiteral("key"), this));

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(8, 4, 8, 4);
    statusRow->setSpacing(6);
    m_symbol->setBoxWidth(14);
    statusRow->addWidget(m_symbol);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    Theme::style(m_description, Theme::TextStyle::body, Theme::Weight::regular,
                 Theme::Color::primary);
    texts->addWidget(m_description);
    Theme::style(m_quota, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    texts->addWidget(m_quota);
    statusRow->addLayout(texts, 1);
    statusRow->addWidget(m_badge);
    layout->addLayout(statusRow);

    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(8, 0, 8, 0);
    actionRow->setSpacing(8);
    actionRow->addWidget(m_login);
    actionRow->addWidget(m_setQuota);
    actionRow->addStretch(1);
    layout->addLayout(actionRow);

    auto *signInLayout = new QHBoxLayout(m_signInRow);
    signInLayout->setContentsMargins(8, 0, 8, 0);
    signInLayout->setSpacing(8);
    // The progress row is shown once for good; updateSignIn shows and hides the row around it, and
    // the Cancel button goes with it.
    m_signInProgress->show();
    signInLayout->addWidget(m_signInProgress, 1);
    auto *cancel = new SmallButton(tr("Cancel"), m_signInRow);
    cancel->setObjectName(QStringLiteral("cancelSignIn"));
    cancel->setAccessibleName(tr("Cancel the sign-in"));
    signInLayout->addWidget(cancel);
    layout->addWidget(m_signInRow);
    m_driftRows->setObjectName(QStringLiteral("adcDrift"));
    auto *driftLayout = new QVBoxLayout(m_driftRows);
    driftLayout->setContentsMargins(8, 2, 8, 0);
    driftLayout->setSpacing(4);
    layout->addWidget(m_driftRows);

    // Nothing waits for the result here: the waiting row appears through isSigningInChanged.
    connect(m_login, &QAbstractButton::clicked, this, [this] { m_state.triggerADCLogin(); });
    // Only the ADC's sign-in: gcloud's own is the context card's.
    connect(cancel, &QAbstractButton::clicked, this,
            [this] { m_state.cancelSignIn(AuthStateManager::SignIn::adc); });
    connect(&m_state, &AuthStateManager::isSigningInChanged, this, &ADCStatusView::updateSignIn);
    connect(&m_state, &AuthStateManager::signInLinkCopied, this, [this] {
        // The copy counts for this section only while an ADC sign-in is running; during a sign-in
        // to gcloud alone the flag stays false.
        m_linkCopied = m_state.isSigningIn(AuthStateManager::SignIn::adc);
        updateSignIn();
    });
    connect(m_setQuota, &QAbstractButton::clicked, this, &ADCStatusView::setQuotaProject);
    connect(&m_state, &AuthStateManager::currentContextChanged, this, [this] {
        updateStatus();
        updateDrift();
    });
    // The signals report changes only, so the first state has to be read by hand, once all the
    // widgets exist.
    updateStatus();
    updateSignIn();
    updateDrift();
}

// Shows the waiting row while an ADC sign-in runs and picks its text by whether the link has been
// copied.
void ADCStatusView::updateSignIn()
{
    // A new sign-in has not had its link copied yet.
    const bool signingIn = m_state.isSigningIn(AuthStateManager::SignIn::adc);
    // Clearing the flag when the sign-in ends makes the next one start with the plain text instead
    // of claiming a copied link.
    if (!signingIn)
        m_linkCopied = false;
    // gcloud opens the browser where it can; the link is for where it cannot.
    m_signInProgress->text()->setText(
        m_linkCopied ? tr("Waiting for the sign-in in your browser. The sign-in link was copied: "
                          "paste it into a browser if none opened.")
                     : tr("Waiting for the sign-in in your browser..."));
    m_signInRow->setVisible(signingIn);
}

void ADCStatusView::updateStatus()
{
    const AuthContext &context = m_state.currentContext();
    const ADCState &adc = context.adcState;
    const bool configured = adc.type != ADCType::none;
    const Appearance appearance = appearanceOf(adc);

    // Symbol and colour change together: green for any kind of credentials, the secondary colour
    // for none.
    m_symbol->setSymbol(appearance.symbol,
                        Theme::color(configured ? Theme::Color::green : Theme::Color::secondary));
    m_description->setText(appearance.description);
    m_quota->setVisible(adc.quotaProject.has_value());
    // The line is hidden without a quota project, and its text is cleared so that no old project
    // id remains in it.
    m_quota->setText(adc.quotaProject ? tr("Quota: ") + *adc.quotaProject : QString());
    m_badge->setVisible(configured);
    // The button applies the active project, so it is of use only while there is one; the quota
    // project already set plays no part.
    m_setQuota->setEnabled(context.activeProject.has_value());
}

// Rebuilds the finding rows from scratch, but only when the findings differ from those last shown
// in m_drift.
void ADCStatusView::updateDrift()
{
    const QList<ADCDrift> drift = ADCDrift::findings(m_state.currentContext());
    // A context change often leaves the findings as they were; returning here keeps the existing
    // rows, and with them a button's focus or an open tooltip.
    if (drift == m_drift)
        return;
    m_drift = drift;
    // The press that led here may still be on a fix button's stack.
    for (QWidget *row :
         m_driftRows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // deleteLater acts only once control is back in the event loop. Hiding the row at once
        // keeps it from standing among the new ones until then.
        row->hide();
        row->deleteLater();
    }
    for (const ADCDrift &each : drift) {
        // The line has the section's width to itself; its fix goes below it.
        auto *row = new QWidget(m_driftRows);
        row->setObjectName(QStringLiteral("adcDriftRow"));
        auto *rowLayout = new QGridLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setHorizontalSpacing(6);
        rowLayout->setVerticalSpacing(3);
        auto *symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                       Theme::color(Theme::Color::orange),
                                       Theme::symbolSize(Theme::TextStyle::caption), row);
        symbol->setBoxWidth(14);
        rowLayout->addWidget(symbol, 0, 0);
        // The label gets the message(true) form and may be elided to fit, while the tooltip and
        // the accessible name carry this one.
        const QString message = each.message();
        auto *text = new ElidedLabel(each.message(true), Qt::ElideMiddle, row);
        text->setObjectName(QStringLiteral("adcDriftMessage"));
        // The whole statement, service accounts in full, on hovering the row.
        row->setToolTip(message);
        text->setAccessibleName(message);
        Theme::style(text, Theme::TextStyle::caption, Theme::Weight::regular, Theme::Color::orange);
        rowLayout->addWidget(text, 0, 1);
        rowLayout->setColumnStretch(1, 1);
        // A finding without a fix label gets no button, and its row is a single line.
        if (const std::optional<QString> label = each.fixLabel()) {
            auto *fix = new SmallButton(*label, row);
            fix->setObjectName(QStringLiteral("adcDriftFix"));
            fix->setAccessibleName(*label);
            // The finding is copied into the handler: the loop variable belongs to a list that is
            // gone when this method returns, long before a press.
            const ADCDrift target = each;
            connect(fix, &QAbstractButton::clicked, this,
                    [this, target] { m_state.fixADCDrift(target); });
            // Column 1 puts the button under the message, not under the symbol.
            rowLayout->addWidget(fix, 1, 1, Qt::AlignLeft);
        }
        m_driftRows->layout()->addWidget(row);
    }
    m_driftRows->setVisible(!drift.isEmpty());
    // One control sets the quota project: where a finding's fix does, the
    // section's own button gives way to it.
    m_setQuota->setVisible(std::none_of(drift.begin(), drift.end(), [](const ADCDrift &each) {
        // none_of is true for an empty list, so without findings the button is visible. One
        // finding with this fix among several is enough to hide it.
        return each.fix == ADCDrift::Fix::setQuotaProject;
    }));
}

void ADCStatusView::setQuotaProject()
{
    // The project active at the moment of the press.
    const auto &project = m_state.currentContext().activeProject;
    // The button is disabled without an active project, but that is set by updateStatus; this
    // check is what guards the dereference below.
    if (!project)
        return;
    m_state.setQuotaProject(project->id);
}
