/*
 * Shows who the CLI and the ADC act as, and starts or clears an impersonation. The view keeps no
 * impersonation state of its own: presses go to the state manager, and the rows change when it
 * reports a new context. Saved accounts are rebuilt from the store when the context or the stored
 * accounts change. Both ways to start one, a saved row and the typed e-mail, read the mode picker
 * at the moment of the press, while each "Clear" is tied to its own side.
 */
#include "TarnwickUI/ImpersonationView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SegmentedControl.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

// The initialisers rely on the order of the members: m_quickLayout is installed on m_quick, so
// m_quick has to be declared before it. The two current rows are made in the body, as children of
// m_currentRows.
ImpersonationView::ImpersonationView(AuthStateManager &stateManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_currentRows(new QWidget(this)),
      m_noImpersonation(new QLabel(tr("No active impersonation"), this)),
      m_modePicker(new SegmentedControl(tr("Mode"), ImpersonationModes::allLabels(), this)),
      m_quick(new QWidget(this)), m_quickLayout(new QVBoxLayout(m_quick)),
      m_emailField(new QLineEdit(this)), m_goButton(new SmallButton(tr("Go"), this))
{
    m_noImpersonation->setObjectName(QStringLiteral("noImpersonationText"));
    m_modePicker->setObjectName(QStringLiteral("modePicker"));
    m_quick->setObjectName(QStringLiteral("quickImpersonate"));
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_goButton->setObjectName(QStringLiteral("goButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        new SectionHeader(tr("Service Account Impersonation"), QStringLiteral("bolt"), this));

    Theme::style(m_noImpersonation, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_noImpersonation->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_noImpersonation);

    auto *currentLayout = new QVBoxLayout(m_currentRows);
    currentLayout->setContentsMargins(8, 4, 8, 4);
    currentLayout->setSpacing(4);
    m_cliRow = makeCurrentRow(QStringLiteral("cliRow"), QStringLiteral("terminal.fill"), tr("CLI"),
                              tr("Clear the CLI impersonation"), ImpersonationMode::cliOnly);
    m_adcRow = makeCurrentRow(QStringLiteral("adcRow"), QStringLiteral("key.fill"), tr("ADC"),
                              tr("Clear the ADC impersonation"), ImpersonationMode::adcOnly);
    currentLayout->addWidget(m_cliRow.row);
    currentLayout->addWidget(m_adcRow.row);
    layout->addWidget(m_currentRows);

    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(8, 2, 8, 0);
    pickerRow->addWidget(m_modePicker);
    layout->addLayout(pickerRow);

    m_quickLayout->setContentsMargins(0, 0, 0, 0);
    m_quickLayout->setSpacing(0);
    auto *quickCaption = new QLabel(tr("Quick Impersonate"), m_quick);
    Theme::style(quickCaption, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::tertiary);
    quickCaption->setContentsMargins(8, 2, 0, 0);
    m_quickLayout->addWidget(quickCaption);
    layout->addWidget(m_quick);

    auto *manualRow = new QHBoxLayout;
    manualRow->setContentsMargins(8, 4, 8, 0);
    manualRow->setSpacing(4);
    m_emailField->setPlaceholderText(tr("SA email"));
    m_emailField->setAccessibleName(tr("SA email"));
    m_emailField->setFont(Theme::font(Theme::TextStyle::callout));
    manualRow->addWidget(m_emailField, 1);
    // The field starts empty and textChanged has not fired yet, so the button is disabled by hand.
    m_goButton->setEnabled(false);
    manualRow->addWidget(m_goButton);
    layout->addLayout(manualRow);

    // textChanged also reports changes made by code, so the button goes off again when
    // impersonateManually clears the field.
    connect(m_emailField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_goButton->setEnabled(!text.isEmpty()); });
    connect(m_emailField, &QLineEdit::returnPressed, this, &ImpersonationView::submitManualEmail);
    connect(m_goButton, &QAbstractButton::clicked, this, &ImpersonationView::submitManualEmail);
    // A new context can bring another active project, and the saved accounts are listed by
    // project, so both parts are refreshed.
    connect(&m_state, &AuthStateManager::currentContextChanged, this, [this] {
        updateCurrent();
        updateQuickImpersonate();
    });
    connect(&m_state.serviceAccountStore(), &ServiceAccountStoring::accountsChanged, this,
            &ImpersonationView::updateQuickImpersonate);
    // The signals report only later changes; these calls show the state as it is now.
    updateCurrent();
    updateQuickImpersonate();
}

ImpersonationMode ImpersonationView::selectedMode() const
{
    // The picker's index is used in allCases, so its labels from allLabels must come in the same
    // order. An index outside the list, such as -1, gives adcOnly.
    return ImpersonationModes::allCases().value(m_modePicker->currentIndex(),
                                                ImpersonationMode::adcOnly);
}

ImpersonationView::CurrentRow ImpersonationView::makeCurrentRow(const QString &name,
                                                                const QString &symbol,
                                                                const QString &caption,
                                                                const QString &clearName,
                                                                ImpersonationMode clearMode)
{
    // The e-mail label and the button are null only until they are made below; updateCurrent uses
    // the label without a check.
    CurrentRow row{new QWidget(m_currentRows), nullptr, nullptr};
    row.row->setObjectName(name);
    auto *layout = new QHBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *symbolLabel = new SymbolLabel(symbol, Theme::color(Theme::Color::orange),
                                        Theme::symbolSize(Theme::TextStyle::callout), row.row);
    symbolLabel->setObjectName(QStringLiteral("symbol"));
    layout->addWidget(symbolLabel);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Starts empty and is filled by updateCurrent. Eliding in the middle keeps both the account's
    // name and the end of its domain in sight.
    row.email = new ElidedLabel(QString(), Qt::ElideMiddle, row.row);
    row.email->setObjectName(QStringLiteral("email"));
    Theme::style(row.email, Theme::TextStyle::body, Theme::Weight::regular, Theme::Color::primary);
    texts->addWidget(row.email);
    auto *captionLabel = new QLabel(caption, row.row);
    captionLabel->setObjectName(QStringLiteral("caption"));
    Theme::style(captionLabel, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    texts->addWidget(captionLabel);
    layout->addLayout(texts, 1);

    row.clear = new SmallButton(tr("Clear"), row.row);
    row.clear->setObjectName(QStringLiteral("clear"));
    // Both rows have a "Clear": the name says which one this is.
    row.clear->setAccessibleName(clearName);
    layout->addWidget(row.clear);
    // Each row clears its own side, whatever the picker shows.
    connect(row.clear, &QAbstractButton::clicked, this,
            [this, clearMode] { m_state.clearImpersonation(clearMode); });
    return row;
}

void ImpersonationView::updateCurrent()
{
    const AuthContext &context = m_state.currentContext();
    const std::optional<QString> cli =
        context.impersonatedServiceAccount
            ? std::optional(context.impersonatedServiceAccount->email)
            : std::nullopt;
    // Only an ADC file of the impersonated kind impersonates; a key's client
    // e-mail is the key's own account.
    const std::optional<QString> adc = context.adcState.type == ADCType::impersonatedServiceAccount
                                           ? context.adcState.clientEmail
                                           : std::nullopt;

    // The sides are independent. If the CLI impersonates and the ADC is a plain key file, only the
    // CLI row shows, the block around it stays visible and the "no impersonation" text is hidden.
    m_cliRow.row->setVisible(cli.has_value());
    m_cliRow.email->setText(cli.value_or(QString()));
    m_adcRow.row->setVisible(adc.has_value());
    m_adcRow.email->setText(adc.value_or(QString()));
    m_currentRows->setVisible(cli || adc);
    m_noImpersonation->setVisible(!cli && !adc);
}

void ImpersonationView::updateQuickImpersonate()
{
    // Without an active project the store is asked with an empty id.
    const auto &project = m_state.currentContext().activeProject;
    const QList<ServiceAccount> saved =
        m_state.serviceAccountStore().serviceAccounts(project ? project->id : QString());
    // Set before the early return, so that the caption is hidden on the first run too, when both
    // lists are empty and nothing is rebuilt.
    m_quick->setVisible(!saved.isEmpty());
    // Context changes that leave the accounts alone keep the rows, and with them the keyboard
    // focus and a press in progress.
    if (saved == m_shownSaved)
        return;
    m_shownSaved = saved;

    // The press that led here may still be on the stack of an old row.
    for (RowButton *row : std::as_const(m_quickRows)) {
        // Deletion waits for the event loop; hiding takes the old row out of sight at once, so it
        // does not stand among the new ones.
        row->hide();
        row->deleteLater();
    }
    m_quickRows.clear();
    for (const ServiceAccount &account : saved) {
        // An account without a display name is shown by its e-mail; the tool tip gives the e-mail
        // in either case.
        const QString shown = account.displayName.value_or(account.email);
        auto *row = new RowButton(tr("Impersonate %1").arg(shown), m_quick);
        row->setObjectName(QStringLiteral("quickImpersonateRow"));
        row->contentLayout()->setContentsMargins(8, 3, 8, 3);
        auto *label = new ElidedLabel(shown, Qt::ElideMiddle, row);
        Theme::style(label, Theme::TextStyle::body, Theme::Weight::regular, Theme::Color::primary);
        row->contentLayout()->addWidget(label, 1);
        row->setToolTip(account.email);
        // Copied for the lambda, because account refers into a local list that is gone by the time
        // of a press.
        const QString email = account.email;
        // The mode is read when the row is pressed, not when it is built, so changing the picker
        // needs no new rows. The call is started and not waited for.
        connect(row, &RowButton::clicked, this,
                [this, email] { m_state.setImpersonation(email, selectedMode()); });
        m_quickLayout->addWidget(row);
        m_quickRows.append(row);
    }
}

void ImpersonationView::submitManualEmail()
{
    // Return arrives here even while "Go" is disabled, and blanks alone enable the button, so the
    // trimmed text is checked again.
    const QString email = m_emailField->text().trimmed();
    if (email.isEmpty())
        return;
    impersonateManually(email);
}

// The e-mail is taken by value: the caller's string is gone once the coroutine suspends, and a
// reference would dangle.
QCoro::Task<> ImpersonationView::impersonateManually(QString email)
{
    // The view can be destroyed while gcloud runs. The guard is taken before the wait and checked
    // before any member is touched after it.
    QPointer<ImpersonationView> self(this);
    // The mode is read before the wait, so moving the picker meanwhile does not affect this
    // request.
    co_await m_state.setImpersonation(email, selectedMode());
    // Cleared whether or not gcloud accepted it; the banner shows a failure.
    if (self)
        m_emailField->clear();
}
