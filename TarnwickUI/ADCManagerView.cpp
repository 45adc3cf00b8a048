/*
 * Shows the state of the Application Default Credentials and runs the actions that change them.
 * The widgets are built once in the constructor; after that refreshStatus rewrites the status
 * lines whenever the state object reports a changed context. Actions go the other way: a press
 * calls the state object, and its result is not read here but comes back through that same signal.
 * Two counters of running operations, one for sign-ins and one for quota changes, decide whether
 * the progress row shows and what it says.
 */
#include "TarnwickUI/ADCManagerView.h"
#include "TarnwickUI/ProgressRow.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ProminentButton.h"
#include "TarnwickUI/Theme.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

// m_progressText is read out of m_progressRow, so the header must keep declaring m_progressRow
// first: members are initialised in declaration order, whatever the order written here.
ADCManagerView::ADCManagerView(AuthStateManager &stateManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager),
      m_login(new ProminentButton(tr("Run ADC Login (opens browser)"), this)),
      m_quotaField(new QLineEdit(this)), m_setQuota(new QPushButton(tr("Set Quota Project"), this)),
      m_useActiveProject(new QPushButton(tr("Use Active Project as Quota Project"), this)),
      m_progressRow(new ProgressRow(QMargins(), this)), m_progressText(m_progressRow->text())
{
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_quotaField->setObjectName(QStringLiteral("quotaProjectField"));
    m_setQuota->setObjectName(QStringLiteral("setQuotaButton"));
    m_useActiveProject->setObjectName(QStringLiteral("useActiveProjectButton"));
    m_progressText->setObjectName(QStringLiteral("progressText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *statusBox = new QGroupBox(tr("Current ADC Status"), this);
    statusBox->setObjectName(QStringLiteral("statusBox"));
    auto *grid = new QGridLayout(statusBox);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnStretch(1, 1);
    // The order of these four calls is the order of the lines on screen, since addStatusLine
    // appends to the end of the grid.
    m_type = addStatusLine(grid, tr("Type:"));
    m_valid = addStatusLine(grid, tr("Valid:"));
    m_clientEmail = addStatusLine(grid, tr("Client Email:"));
    m_quotaProject = addStatusLine(grid, tr("Quota Project:"));
    layout->addWidget(statusBox);

    auto *actionsBox = new QGroupBox(tr("Actions"), this);
    auto *actions = new QVBoxLayout(actionsBox);
    actions->setContentsMargins(8, 8, 8, 8);
    actions->setSpacing(12);
    actions->addWidget(m_login, 0, Qt::AlignLeft);

    auto *quotaRow = new QHBoxLayout;
    quotaRow->setSpacing(8);
    m_quotaField->setPlaceholderText(tr("Quota project ID"));
    m_quotaField->setAccessibleName(tr("Quota project ID"));
    quotaRow->addWidget(m_quotaField, 1);
    m_setQuota->setAccessibleName(m_setQuota->text());
    quotaRow->addWidget(m_setQuota);
    actions->addLayout(quotaRow);

    m_useActiveProject->setAccessibleName(m_useActiveProject->text());
    actions->addWidget(m_useActiveProject, 0, Qt::AlignLeft);

    // A browser sign-in can take minutes; the tab stays usable meanwhile.
    actions->addWidget(m_progressRow);
    layout->addWidget(actionsBox);

    layout->addStretch(1);

    connect(m_login, &QPushButton::clicked, this, &ADCManagerView::login);
    // This also fires for text set by code, so the prefill in showEvent enables the button when it
    // brings in a project.
    connect(m_quotaField, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_setQuota->setEnabled(!text.isEmpty()); });
    connect(m_setQuota, &QPushButton::clicked, this,
            [this] { setQuotaProject(m_quotaField->text()); });
    connect(m_useActiveProject, &QPushButton::clicked, this, [this] {
        // The project active at the moment of the press; the field is left alone.
        if (const auto &project = m_state.currentContext().activeProject)
            setQuotaProject(project->id);
    });
    connect(&m_state, &AuthStateManager::currentContextChanged, this,
            &ADCManagerView::refreshStatus);

    // An untouched empty field emits no textChanged, so the button has to start disabled by hand.
    m_setQuota->setEnabled(false);
    refreshStatus();
}

QString ADCManagerView::typeText(ADCType type)
{
    switch (type) {
    case ADCType::userCredentials:
        return tr("User Credentials (authorized_user)");
    case ADCType::serviceAccountKey:
        return tr("Service Account Key");
    case ADCType::impersonatedServiceAccount:
        return tr("Impersonated Service Account");
    case ADCType::none:
        return tr("Not Configured");
    }
    // Reached only by a value outside the enum, which then reads as an empty text.
    return {};
}

// Appends one label and value pair to the grid and returns both widgets, so that refreshStatus can
// fill the value and hide the two together.
ADCManagerView::StatusLine ADCManagerView::addStatusLine(QGridLayout *grid, const QString &label)
{
    // A new QGridLayout already counts one row, so the first line lands in row 1 and the next
    // three in rows 2, 3 and 4; row 0 stays empty.
    const int row = grid->rowCount();
    auto *labelWidget = new QLabel(label, this);
    labelWidget->setFont(Theme::font(Theme::TextStyle::callout, Theme::Weight::medium));
    auto *value = new QLabel(this);
    Theme::style(value, Theme::TextStyle::callout, Theme::Weight::regular, Theme::Color::secondary);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Values come from outside the program; as plain text, anything that looks like markup is
    // shown literally.
    value->setTextFormat(Qt::PlainText);
    value->setAccessibleName(label);
    grid->addWidget(labelWidget, row, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1, Qt::AlignTop);
    return {labelWidget, value};
}

void ADCManagerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    // Set on the first showing, so hiding and showing the tab again does not overwrite what was
    // typed.
    m_appeared = true;
    // Filled once from the current state; later ADC changes leave the typing alone.
    m_quotaField->setText(m_state.currentContext().adcState.quotaProject.value_or(QString()));
}

void ADCManagerView::refreshStatus()
{
    const AuthContext &context = m_state.currentContext();
    const ADCState &adc = context.adcState;
    m_type.value->setText(typeText(adc.type));
    m_valid.value->setText(adc.isValid ? tr("Yes") : tr("No"));
    // These two lines exist only while there is a value: without one, label and value are both
    // hidden and the old text is cleared.
    for (const auto &[line, text] :
         {std::pair{m_clientEmail, adc.clientEmail}, std::pair{m_quotaProject, adc.quotaProject}}) {
        line.label->setVisible(text.has_value());
        line.value->setVisible(text.has_value());
        line.value->setText(text.value_or(QString()));
    }
    // With no active project there is nothing to apply, so the button is hidden, not just
    // disabled.
    m_useActiveProject->setVisible(context.activeProject.has_value());
}

void ADCManagerView::login()
{
    // A count rather than a flag, because the button stays enabled: with two sign-ins running, the
    // first to end leaves 1 and the progress row stays. It is raised before the call so that the
    // callback's decrement finds it counted. Passing this as context drops the callback once the
    // view is destroyed.
    ++m_loginsRunning;
    updateProgress();
    QCoro::connect(m_state.triggerADCLogin(), this, [this] {
        --m_loginsRunning;
        updateProgress();
    });
}

void ADCManagerView::setQuotaProject(const QString &projectId)
{
    // Passed exactly as typed; gcloud judges the id.
    ++m_quotaChangesRunning;
    updateProgress();
    QCoro::connect(m_state.setQuotaProject(projectId), this, [this] {
        --m_quotaChangesRunning;
        updateProgress();
    });
}

void ADCManagerView::updateProgress()
{
    // A sign-in takes precedence over a quota change. With one of each running the row speaks of
    // the browser; when the sign-in ends, the callback comes through here again and the text
    // changes to the quota project. With both counts at 0 the old text stays, but the row is
    // hidden.
    if (m_loginsRunning > 0)
        m_progressText->setText(tr("Waiting for the ADC sign-in in your browser..."));
    else if (m_quotaChangesRunning > 0)
        m_progressText->setText(tr("Setting the quota project..."));
    m_progressRow->setVisible(m_loginsRunning > 0 || m_quotaChangesRunning > 0);
}
