/*
 * Lets the user pick a project, lists its service accounts and acts on them. A choice in the
 * picker goes through selectProject() to startLoad(), whose answer arrives later and is stored in
 * the m_discovered members. refreshContent() then asks content() which page to show and rebuilds
 * the rows from the saved accounts and the unsaved discovered ones. The rows' buttons and the add
 * row change only the store, and its accountsChanged signal leads back to refreshContent().
 * Whatever changes the selected project, the listing or its error must therefore be followed by a
 * refresh.
 */
#include "TarnwickUI/ServiceAccountManagerView.h"
#include "TarnwickUI/ProgressRow.h"
#include "TarnwickUI/SmallButton.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SegmentedControl.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button shows an icon and no text, so the accessible name is what a screen reader has to read
// out.
QToolButton *symbolButton(const QString &symbol, const QColor &color, const QString &name,
                          QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, color));
    button->setAccessibleName(name);
    return button;
}

} // namespace

// Members are initialised in the order the header declares them, and several use an earlier one as
// parent or source: m_listingError needs m_listingErrorRow, the empty-state labels need
// m_emptyState, m_listLayout needs m_listPage and m_progressText needs m_progressRow. Keep that
// order when moving a declaration.
ServiceAccountManagerView::ServiceAccountManagerView(AuthStateManager &stateManager,
                                                     QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_projectPicker(new QComboBox(this)),
      m_modePicker(new SegmentedControl(tr("Mode"), ImpersonationModes::allLabels(), this)),
      m_headerSpinner(new Spinner(14, this)), m_listingErrorRow(new QWidget(this)),
      m_listingError(new ElidedLabel({}, Qt::ElideRight, m_listingErrorRow)),
      m_content(new QStackedWidget(this)), m_emptyState(new QWidget(m_content)),
      m_emptySymbol(new SymbolLabel(QStringLiteral("folder"), Theme::color(Theme::Color::secondary),
                                    40, m_emptyState)),
      m_emptyTitle(new QLabel(m_emptyState)), m_emptyDescription(new QLabel(m_emptyState)),
      m_loadingPage(new QWidget(m_content)), m_listPage(new QWidget(this)),
      m_listLayout(new QVBoxLayout(m_listPage)),
      m_progressRow(new ProgressRow(QMargins(12, 6, 12, 6), this)),
      m_progressText(m_progressRow->text()), m_emailField(new QLineEdit(this)),
      m_labelField(new QLineEdit(this)), m_add(new QPushButton(tr("Add"), this))
{
    m_projectPicker->setObjectName(QStringLiteral("projectPicker"));
    m_modePicker->setObjectName(QStringLiteral("modePicker"));
    m_emailField->setObjectName(QStringLiteral("emailField"));
    m_labelField->setObjectName(QStringLiteral("labelField"));
    m_add->setObjectName(QStringLiteral("addButton"));
    // Shown while the accounts of the chosen project are being listed.
    m_headerSpinner->setObjectName(QStringLiteral("accountsSpinner"));
    m_emptyTitle->setObjectName(QStringLiteral("emptyStateTitle"));
    m_emptyDescription->setObjectName(QStringLiteral("emptyStateDescription"));
    m_listingErrorRow->setObjectName(QStringLiteral("listingErrorRow"));
    m_listingError->setObjectName(QStringLiteral("listingError"));
    m_modePicker->setCurrentIndex(0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the project, the mode the "Impersonate" buttons use, the spinner.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->setSpacing(8);
    auto *projectLabel = new QLabel(tr("Project:"), this);
    projectLabel->setFont(Theme::font(Theme::TextStyle::callout));
    header->addWidget(projectLabel);
    m_projectPicker->setMaximumWidth(300);
    m_projectPicker->setMinimumContentsLength(18);
    // The width follows the minimum of 18 characters and not the longest project id, so a long id
    // in the list does not widen the header.
    m_projectPicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_projectPicker->setAccessibleName(tr("Project"));
    projectLabel->setBuddy(m_projectPicker);
    header->addWidget(m_projectPicker);
    header->addStretch(1);
    m_modePicker->setMaximumWidth(250);
    header->addWidget(m_modePicker);
    m_headerSpinner->setAccessibleName(tr("Loading service accounts"));
    m_headerSpinner->hide();
    header->addWidget(m_headerSpinner);
    layout->addLayout(header);
    // Why gcloud listed nothing: one line, gcloud's whole message on hover
    // (the row's tool tip: the line's own is its text, when shortened).
    auto *errorLayout = new QHBoxLayout(m_listingErrorRow);
    errorLayout->setContentsMargins(12, 0, 12, 8);
    Theme::style(m_listingError, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::red);
    errorLayout->addWidget(m_listingError);
    m_listingErrorRow->hide();
    layout->addWidget(m_listingErrorRow);
    layout->addWidget(Theme::divider(this));

    // Content: an empty-state panel, the loading page, or the list.
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    QFont titleFont = Theme::font(Theme::TextStyle::body, Theme::Weight::semibold);
    // Relies on the theme's font being sized in pixels: pixelSize() is -1 for a font sized in
    // points, which would make the title 3 pixels high.
    titleFont.setPixelSize(titleFont.pixelSize() + 4);
    m_emptyTitle->setFont(titleFont);
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyTitle);
    Theme::style(m_emptyDescription, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_emptyDescription->setAlignment(Qt::AlignHCenter);
    m_emptyDescription->setWordWrap(true);
    emptyLayout->addWidget(m_emptyDescription);
    emptyLayout->addStretch(1);
    m_content->addWidget(m_emptyState);

    auto *loadingLayout = new QVBoxLayout(m_loadingPage);
    loadingLayout->addStretch(1);
    auto *loadingSpinner = new Spinner(24, m_loadingPage);
    loadingLayout->addWidget(loadingSpinner, 0, Qt::AlignHCenter);
    auto *loadingText = new QLabel(tr("Loading service accounts..."), m_loadingPage);
    Theme::style(loadingText, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    loadingText->setAlignment(Qt::AlignHCenter);
    loadingLayout->addWidget(loadingText);
    loadingLayout->addStretch(1);
    m_content->addWidget(m_loadingPage);

    m_listLayout->setContentsMargins(8, 0, 8, 8);
    m_listLayout->setSpacing(0);
    // The stretch stays last and pushes the rows to the top; refreshContent() inserts its widgets
    // from position 0, ahead of it.
    m_listLayout->addStretch(1);
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes over the list page as its child. The page follows the width of the
    // viewport, so with no horizontal scroll bar long texts have to be shortened by their labels.
    scroll->setWidget(m_listPage);
    scroll->setAccessibleName(tr("Service accounts"));
    // Must remain the last page added: refreshContent() finds the list as page count() - 1, here
    // 2, after the empty state and the loading page.
    m_content->addWidget(scroll);
    layout->addWidget(m_content, 1);

    // An impersonation can wait minutes for the browser sign-in: say so.
    layout->addWidget(m_progressRow);
    layout->addWidget(Theme::divider(this));

    // The add row.
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(12, 12, 12, 12);
    addRow->setSpacing(8);
    m_emailField->setPlaceholderText(tr("Service account email"));
    m_emailField->setAccessibleName(tr("Service account email"));
    addRow->addWidget(m_emailField, 1);
    m_labelField->setPlaceholderText(tr("Label (optional)"));
    m_labelField->setAccessibleName(tr("Label (optional)"));
    m_labelField->setFixedWidth(150);
    addRow->addWidget(m_labelField);
    m_add->setAccessibleName(m_add->text());
    addRow->addWidget(m_add);
    layout->addLayout(addRow);

    // The first entry carries an empty id, so choosing it clears the selection. An index of -1
    // also gives an empty string.
    connect(m_projectPicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { selectProject(m_projectPicker->itemData(index).toString()); });
    connect(m_emailField, &QLineEdit::textChanged, this,
            &ServiceAccountManagerView::updateAddButton);
    // Return in either field takes the same path as the button, and addAccount() itself checks
    // whether adding is allowed.
    connect(m_emailField, &QLineEdit::returnPressed, this, &ServiceAccountManagerView::addAccount);
    connect(m_labelField, &QLineEdit::returnPressed, this, &ServiceAccountManagerView::addAccount);
    connect(m_add, &QPushButton::clicked, this, &ServiceAccountManagerView::addAccount);
    connect(&m_state, &AuthStateManager::projectsChanged, this,
            &ServiceAccountManagerView::rebuildProjectPicker);
    connect(&m_state.serviceAccountStore(), &ServiceAccountStoring::accountsChanged, this,
            &ServiceAccountManagerView::refreshContent);

    // The connections above report only later changes, so the present state is read once here.
    rebuildProjectPicker();
    refreshContent();
    updateAddButton();
}

ImpersonationMode ServiceAccountManagerView::selectedMode() const
{
    // The picker was filled from allLabels(), so its index is only right here while allCases() has
    // the same order. An index outside the list, such as -1 with nothing checked, falls back to
    // adcOnly.
    return ImpersonationModes::allCases().value(m_modePicker->currentIndex(),
                                                ImpersonationMode::adcOnly);
}

// Acts on the first showing only, so coming back to the tab keeps the user's choice. m_appeared is
// set even when no project is active then; a project that becomes active later is not picked up by
// showing the tab again.
void ServiceAccountManagerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // The first look at the tab opens on the project gcloud is using.
    if (m_selectedProjectId.isEmpty() && m_state.currentContext().activeProject)
        selectProject(m_state.currentContext().activeProject->id);
}

void ServiceAccountManagerView::rebuildProjectPicker()
{
    // clear() and the first addItem() change the current index. Unblocked, those signals would
    // reach selectProject() with an empty id and wipe the selection this method is about to
    // restore.
    const QSignalBlocker blocker(m_projectPicker);
    m_projectPicker->clear();
    m_projectPicker->addItem(tr("Select a project"), QString());
    // Starts true when nothing is selected, as the first entry already stands for that. With "b"
    // selected and only "a" and "c" listed it stays false, and "b" is appended below so that the
    // picker can still show it.
    bool selectedListed = m_selectedProjectId.isEmpty();
    for (const Project &project : m_state.projects()) {
        m_projectPicker->addItem(project.id, project.id);
        selectedListed = selectedListed || project.id == m_selectedProjectId;
    }
    // The active project may be known before (or without) the project list.
    if (!selectedListed)
        m_projectPicker->addItem(m_selectedProjectId, m_selectedProjectId);
    m_projectPicker->setCurrentIndex(m_projectPicker->findData(m_selectedProjectId));
}

// Reached from the picker and from showEvent(). The early return keeps a repeated choice of the
// same project from starting another listing.
void ServiceAccountManagerView::selectProject(const QString &projectId)
{
    if (projectId == m_selectedProjectId)
        return;
    m_selectedProjectId = projectId;
    // False when the picker made the choice, as it already shows the project. When the call comes
    // from showEvent() the picker still shows the old entry and has to follow.
    if (m_projectPicker->currentData().toString() != projectId)
        rebuildProjectPicker();
    // "Select a project" starts nothing and keeps the last listing.
    if (!m_selectedProjectId.isEmpty())
        startLoad();
    // Comes after startLoad() so that the refresh sees the loading flag set and the old error
    // cleared.
    refreshContent();
    updateAddButton();
}

void ServiceAccountManagerView::startLoad()
{
    // Copied because m_selectedProjectId may name another project by the time the answer arrives.
    const QString projectId = m_selectedProjectId;
    // Choosing A and then B makes generations 1 and 2. A's answer finds 2 in m_loadGeneration and
    // is dropped, so the spinner keeps turning until B's answer.
    const quint64 generation = ++m_loadGeneration;
    m_isLoadingAccounts = true;
    // Only the error is dropped here. The previous accounts stay, so going from A to "Select a
    // project" and back to A shows A's earlier rows while the new listing runs.
    m_discoveryError.reset();
    QCoro::connect(m_state.fetchServiceAccounts(projectId), this,
                   [this, projectId,
                    generation](const std::expected<QList<ServiceAccount>, AppError> &accounts) {
                       // An older listing that ends late must not replace a newer one.
                       if (generation != m_loadGeneration)
                           return;
                       // A failed listing leaves an empty list, so rows from an earlier listing
                       // disappear. The project id is recorded on failure too, since
                       // listingError() compares it before it reports the error.
                       m_discoveredAccounts = accounts.value_or(QList<ServiceAccount>{});
                       m_discoveredProjectId = projectId;
                       m_discoveryError = accounts ? std::nullopt : std::optional(accounts.error());
                       m_isLoadingAccounts = false;
                       refreshContent();
                   });
}

std::optional<AppError> ServiceAccountManagerView::listingError() const
{
    // Only while no newer listing runs, and only for the project it was made for.
    if (m_isLoadingAccounts || m_discoveredProjectId != m_selectedProjectId)
        return std::nullopt;
    return m_discoveryError;
}

QList<ServiceAccount> ServiceAccountManagerView::savedAccounts() const
{
    return m_state.serviceAccountStore().serviceAccounts(m_selectedProjectId);
}

QList<ServiceAccount> ServiceAccountManagerView::unsavedDiscoveredAccounts() const
{
    // While another project's listing is still the stored one, this project has no discovered
    // accounts to offer.
    if (m_discoveredProjectId != m_selectedProjectId)
        return {};
    const QList<ServiceAccount> saved = savedAccounts();
    QList<ServiceAccount> unsaved;
    for (const ServiceAccount &account : m_discoveredAccounts) {
        // Accounts are matched by e-mail alone. With "a" saved under a label of its own and "a"
        // and "b" listed, only "b" is returned, and "a" appears once, as the saved row.
        const bool isSaved = std::any_of(saved.begin(), saved.end(), [&](const ServiceAccount &s) {
            return s.email == account.email;
        });
        if (!isSaved)
            unsaved.append(account);
    }
    return unsaved;
}

// The order of the tests is the priority: a row from either source wins over loading and failure.
// Saved accounts thus stay usable while a listing runs or after it failed, and the failure then
// shows only in the line under the header.
ServiceAccountManagerView::Content ServiceAccountManagerView::content() const
{
    if (m_selectedProjectId.isEmpty())
        return Content::selectProject;
    if (savedAccounts().isEmpty() && unsavedDiscoveredAccounts().isEmpty()) {
        if (m_isLoadingAccounts)
            return Content::loading;
        return listingError() ? Content::listingFailed : Content::noAccounts;
    }
    return Content::list;
}

// Rebuilds every row from scratch on each call, so no row has to be updated in place and widgets
// inside a row keep no state between calls.
void ServiceAccountManagerView::refreshContent()
{
    m_headerSpinner->setVisible(m_isLoadingAccounts);
    const std::optional<AppError> failed = listingError();
    m_listingErrorRow->setVisible(failed.has_value());
    m_listingError->setText(
        failed ? tr("Could not list the service accounts: %1").arg(failed->headline()) : QString());
    m_listingErrorRow->setToolTip(failed ? failed->details() : QString());

    // A press on an old row's button may still be on the stack.
    for (QWidget *widget : std::as_const(m_listWidgets)) {
        // Deletion waits for the event loop, so the old row is hidden now; otherwise it would
        // stand among the new ones until then.
        widget->hide();
        widget->deleteLater();
    }
    // Emptied at once so that rows() does not return widgets that are about to be deleted.
    m_listWidgets.clear();

    switch (content()) {
    case Content::selectProject:
        m_emptySymbol->setSymbol(QStringLiteral("folder"), Theme::color(Theme::Color::secondary));
        m_emptyTitle->setText(tr("Select a Project"));
        m_emptyDescription->setText(tr("Choose a project to manage its service accounts"));
        m_content->setCurrentWidget(m_emptyState);
        break;
    case Content::noAccounts:
        m_emptySymbol->setSymbol(QStringLiteral("person.badge.key"),
                                 Theme::color(Theme::Color::secondary));
        m_emptyTitle->setText(tr("No Service Accounts Found"));
        m_emptyDescription->setText(
            tr("No service accounts found for this project. Add one manually below."));
        m_content->setCurrentWidget(m_emptyState);
        break;
    case Content::listingFailed:
        // The line above says why.
        m_emptySymbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"),
                                 Theme::color(Theme::Color::secondary));
        m_emptyTitle->setText(tr("Could Not List Service Accounts"));
        m_emptyDescription->setText(tr("Add one manually below."));
        m_content->setCurrentWidget(m_emptyState);
        break;
    case Content::loading:
        m_content->setCurrentWidget(m_loadingPage);
        break;
    case Content::list: {
        // Counts on across both sections. Two saved accounts and one discovered give a header at
        // 0, rows at 1 and 2, a header at 3 and a row at 4, all ahead of the stretch and of old
        // rows awaiting deletion.
        int position = 0;
        const auto addSection = [&](const QString &title, const QList<ServiceAccount> &accounts,
                                    bool saved) {
            // A section without accounts gets no header either.
            if (accounts.isEmpty())
                return;
            auto *header = new SectionHeader(title, std::nullopt, m_listPage);
            header->setProperty("sectionTitle", title);
            m_listLayout->insertWidget(position++, header);
            m_listWidgets.append(header);
            for (const ServiceAccount &account : accounts) {
                QWidget *row = makeRow(account, saved);
                row->setProperty("sectionTitle", title);
                m_listLayout->insertWidget(position++, row);
                m_listWidgets.append(row);
            }
        };
        addSection(tr("Saved"), savedAccounts(), true);
        addSection(tr("Discovered from GCP"), unsavedDiscoveredAccounts(), false);
        m_content->setCurrentIndex(m_content->count() - 1);
        break;
    }
    }
}

QList<QWidget *> ServiceAccountManagerView::rows(const QString &sectionTitle) const
{
    QList<QWidget *> result;
    for (QWidget *widget : m_listWidgets) {
        // Headers carry the same property as their rows, so they are told apart by type. The title
        // is compared with the text that tr() gave, so a caller must pass the translated title.
        if (!qobject_cast<SectionHeader *>(widget) &&
            widget->property("sectionTitle").toString() == sectionTitle)
            result.append(widget);
    }
    return result;
}

// Returns the row without placing it: the caller inserts it in the layout and adds it to
// m_listWidgets, through which refreshContent() later removes it.
QWidget *ServiceAccountManagerView::makeRow(const ServiceAccount &account, bool saved)
{
    auto *row = new QWidget(m_listPage);
    row->setAccessibleName(account.email);
    row->setProperty("email", account.email);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(8);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *email = new ElidedLabel(account.email, Qt::ElideMiddle, row);
    email->setObjectName(QStringLiteral("email"));
    Theme::style(email, Theme::TextStyle::body, Theme::Weight::medium, Theme::Color::primary);
    texts->addWidget(email);
    // A missing name and an empty one are treated alike: the row then has one line.
    if (account.displayName && !account.displayName->isEmpty()) {
        auto *displayName = new ElidedLabel(*account.displayName, Qt::ElideRight, row);
        displayName->setObjectName(QStringLiteral("displayName"));
        Theme::style(displayName, Theme::TextStyle::caption, Theme::Weight::regular,
                     Theme::Color::secondary);
        texts->addWidget(displayName);
    }
    layout->addLayout(texts, 1);

    // The lambdas below run long after this call, when the list that account refers to is gone, so
    // they capture copies.
    const QString target = account.email;
    // Every row has these buttons: their names say which account they act on.
    QPushButton *impersonateButton = new SmallButton(tr("Impersonate"), row);
    impersonateButton->setAccessibleName(tr("Impersonate %1").arg(target));
    connect(impersonateButton, &QPushButton::clicked, this,
            [this, target] { impersonate(target); });
    layout->addWidget(impersonateButton);

    if (saved) {
        QToolButton *remove =
            symbolButton(QStringLiteral("trash"), Theme::color(Theme::Color::red),
                         tr("Delete %1 from the saved accounts").arg(target), row);
        remove->setToolTip(tr("Delete %1 from the saved accounts").arg(target));
        // Fixed when the row is built, so the removal applies to the project the row was made for.
        const QString projectId = m_selectedProjectId;
        connect(remove, &QToolButton::clicked, this, [this, target, projectId] {
            m_state.serviceAccountStore().remove(target, projectId);
        });
        layout->addWidget(remove);
    } else {
        QToolButton *save = symbolButton(QStringLiteral("star"), Theme::color(Theme::Color::yellow),
                                         tr("Save %1 for quick access").arg(target), row);
        save->setToolTip(tr("Save for quick access"));
        // Stores the whole account as it was listed, its display name included. At the next
        // refresh its e-mail matches a saved one, and it moves from the discovered section to the
        // saved one.
        connect(save, &QToolButton::clicked, this,
                [this, account] { m_state.serviceAccountStore().add(account); });
        layout->addWidget(save);
    }
    return row;
}

void ServiceAccountManagerView::impersonate(const QString &email)
{
    // The mode of the moment of the press, whatever is chosen later.
    const ImpersonationMode mode = selectedMode();
    // Several impersonations can run at once. Two presses bring the count to 2, the first to
    // finish leaves 1 and the row stays visible, and the second hides it. The text is that of the
    // latest press.
    ++m_impersonationsRunning;
    m_progressText->setText(
        mode == ImpersonationMode::cliOnly
            ? tr("Impersonating %1...").arg(email)
            : tr("Impersonating %1: waiting for the sign-in in your browser...").arg(email));
    updateProgress();
    QCoro::connect(m_state.setImpersonation(email, mode), this, [this] {
        --m_impersonationsRunning;
        updateProgress();
    });
}

void ServiceAccountManagerView::updateProgress()
{
    m_progressRow->setVisible(m_impersonationsRunning > 0);
}

void ServiceAccountManagerView::addAccount()
{
    // Return reaches this method without going through the button, so the button's enabled state
    // serves as the check for both an e-mail and a project.
    if (!m_add->isEnabled())
        return;
    // Both texts are kept exactly as typed; an empty label means none.
    const QString label = m_labelField->text();
    m_state.serviceAccountStore().add(ServiceAccount{
        .email = m_emailField->text(),
        .projectId = m_selectedProjectId,
        .displayName = label.isEmpty() ? std::nullopt : std::optional<QString>(label),
    });
    // Cleared only after both texts have been read. This fires textChanged, so updateAddButton()
    // disables the button again.
    m_emailField->clear();
    m_labelField->clear();
}

void ServiceAccountManagerView::updateAddButton()
{
    // Depends on two things, so it must run again when either changes: the e-mail field's signal
    // and selectProject() see to that.
    m_add->setEnabled(!m_emailField->text().isEmpty() && !m_selectedProjectId.isEmpty());
}
