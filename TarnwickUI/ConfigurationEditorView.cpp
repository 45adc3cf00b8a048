/*
 * Connects the list of configurations to the shared state object. Requests from the list go to
 * m_state, activation at once and deletion after a confirmation, and new names come from a sheet
 * that is built once and reused. The model is not edited along the way: when the state emits
 * configurationsChanged, its list is handed to the model again. m_creationsRunning and the text of
 * the name field together decide what the sheet's buttons allow.
 */
#include "TarnwickUI/ConfigurationEditorView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ConfigurationEditorList.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ProminentButton.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ConfigurationEditorView::ConfigurationEditorView(AuthStateManager &stateManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_model(new ConfigurationListModel(this)),
      m_list(new ConfigurationEditorList(m_model, this)),
      m_openSheet(new QPushButton(tr("Create Configuration"), this))
{
    m_openSheet->setObjectName(QStringLiteral("createConfigurationButton"));
    m_list->setObjectName(QStringLiteral("configurationList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    connect(m_list, &ConfigurationEditorList::activateRequested, this,
            [this](const QString &name) { m_state.activateConfiguration(name); });
    connect(m_list, &ConfigurationEditorList::deleteRequested, this,
            &ConfigurationEditorView::confirmDelete);

    layout->addWidget(Theme::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_openSheet->setAccessibleName(m_openSheet->text());
    footer->addWidget(m_openSheet);
    footer->addStretch(1);
    layout->addLayout(footer);
    connect(m_openSheet, &QPushButton::clicked, this, &ConfigurationEditorView::openSheet);

    // Built before the constructor returns, so openSheet() can rely on m_sheet and m_nameField.
    buildSheet();

    // The model shares the state's list: a switch changes the two rows in place.
    const auto follow = [this] { m_model->setConfigurations(m_state.configurations()); };
    connect(&m_state, &AuthStateManager::configurationsChanged, this, follow);
    // The signal tells only of later changes; without this first call the list would stay empty
    // until one came.
    follow();
}

// Gives -1 for a name that is not in the list.
int ConfigurationEditorView::row(const QString &name) const
{
    return int(m_model->configurations().indexOf(name));
}

// Only asks, and returns while the question is still open; the deletion runs later from the Delete
// button's handler, which keeps its own copy of the name.
void ConfigurationEditorView::confirmDelete(const QString &name)
{
    auto *question = new QMessageBox(
        QMessageBox::Question, tr("Delete Configuration"),
        tr("Delete the configuration %1? Its project, account and other properties are lost.")
            .arg(name),
        QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("deleteConfirmation"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    QPushButton *remove = question->addButton(tr("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("confirmDeleteButton"));
    // Enter answers Cancel, so deleting takes a deliberate choice.
    question->setDefaultButton(QMessageBox::Cancel);
    // Tied to the Delete button alone, so Cancel or closing the box leaves the configuration as it
    // is.
    connect(remove, &QPushButton::clicked, this,
            [this, name] { m_state.deleteConfiguration(name); });
    question->open();
}

// Creates the sheet hidden, as a child of this view, which therefore owns it.
void ConfigurationEditorView::buildSheet()
{
    m_sheet = new QDialog(this);
    m_sheet->setObjectName(QStringLiteral("createSheet"));
    m_sheet->setWindowTitle(tr("New Configuration"));
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->setFixedWidth(300);
    auto *layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto *title = new QLabel(tr("New Configuration"), m_sheet);
    title->setAlignment(Qt::AlignHCenter);
    title->setFont(Theme::font(Theme::TextStyle::body, Theme::Weight::semibold));
    layout->addWidget(title);

    m_nameField = new QLineEdit(m_sheet);
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setPlaceholderText(tr("Configuration name"));
    m_nameField->setAccessibleName(tr("Configuration name"));
    // Names are identifiers: no completion, no automatic capitals.
    m_nameField->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                     Qt::ImhPreferLatin);
    layout->addWidget(m_nameField);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), m_sheet);
    m_cancel->setObjectName(QStringLiteral("sheetCancelButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    // Push buttons in a dialog are auto-default, and Enter in the field would press the first of
    // them. Cancel comes before Create, so it has to step aside.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_creating = new Spinner(14, m_sheet);
    m_creating->setAccessibleName(tr("Creating configuration"));
    m_creating->hide();
    buttons->addWidget(m_creating);
    m_create = new ProminentButton(tr("Create"), m_sheet);
    m_create->setObjectName(QStringLiteral("sheetCreateButton"));
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    // clear() changes the text too, so the buttons also follow when the code empties the field.
    connect(m_nameField, &QLineEdit::textChanged, this,
            &ConfigurationEditorView::updateSheetButtons);
    connect(m_cancel, &QPushButton::clicked, this, &ConfigurationEditorView::cancelSheet);
    connect(m_create, &QPushButton::clicked, this, &ConfigurationEditorView::create);
    // Sets the starting state: with an empty field, Create is disabled.
    updateSheetButtons();
}

void ConfigurationEditorView::openSheet()
{
    // The sheet is its own window: give it the manager window's look.
    m_sheet->setPalette(window()->palette());
    // open() does not block, so the focus is set while the sheet is showing rather than after it
    // closes.
    m_sheet->open();
    m_nameField->setFocus(Qt::OtherFocusReason);
}

// Empties the field so that the next opening starts afresh. A creation already running is not
// stopped, and the count is left to its completion handler.
void ConfigurationEditorView::cancelSheet()
{
    m_nameField->clear();
    m_sheet->reject();
}

void ConfigurationEditorView::create()
{
    // The name goes to gcloud exactly as typed.
    const QString name = m_nameField->text();
    if (name.isEmpty())
        return;
    // Counted before the request starts, so that Create is disabled and the spinner shown while it
    // runs. Going from 0 to 1 locks the button; the handler below brings it back to 0.
    ++m_creationsRunning;
    updateSheetButtons();
    // The sheet stays open until gcloud has answered, whatever the outcome;
    // the error, if any, reaches the window's banner through the state object.
    QCoro::connect(m_state.createConfiguration(name), this, [this] {
        // Lowered first, because clear() can run updateSheetButtons() through textChanged, and
        // that reads the count. If the field is already empty, no such signal comes, and the last
        // call in this handler is what hides the spinner.
        --m_creationsRunning;
        m_nameField->clear();
        m_sheet->accept();
        updateSheetButtons();
    });
}

// Works everything out from the field and the count, so it can be called at any time. With "dev"
// and 0, Create is enabled and the spinner hidden; with "dev" and 1, the reverse; with an empty
// field and 0, neither is on.
void ConfigurationEditorView::updateSheetButtons()
{
    // No trimming: a name of spaces is a name, and gcloud decides on it.
    // A second press while gcloud creates the first would only fail.
    m_create->setEnabled(!m_nameField->text().isEmpty() && m_creationsRunning == 0);
    m_creating->setVisible(m_creationsRunning > 0);
}
