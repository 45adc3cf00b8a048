#include "TarnwickUI/ConfigurationEditorView.h"
#include "TarnwickUI/SmallButton.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/ProminentButton.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ElidedLabel *propertyLine(const QString &text, QWidget *parent)
{
    auto *line = new ElidedLabel(text, Qt::ElideRight, parent);
    Theme::style(line, Theme::TextStyle::caption, Theme::Weight::regular, Theme::Color::secondary);
    return line;
}

} // namespace

ConfigurationEditorView::ConfigurationEditorView(AuthStateManager &stateManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_rowsLayout(new QVBoxLayout),
      m_openSheet(new QPushButton(tr("Create Configuration"), this))
{
    m_openSheet->setObjectName(QStringLiteral("createConfigurationButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    listLayout->addLayout(m_rowsLayout);
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setAccessibleName(tr("Configurations"));
    layout->addWidget(scroll, 1);

    layout->addWidget(Theme::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_openSheet->setAccessibleName(m_openSheet->text());
    footer->addWidget(m_openSheet);
    footer->addStretch(1);
    layout->addLayout(footer);
    connect(m_openSheet, &QPushButton::clicked, this, &ConfigurationEditorView::openSheet);

    buildSheet();

    connect(&m_state, &AuthStateManager::configurationsChanged, this,
            &ConfigurationEditorView::rebuildRows);
    rebuildRows();
}

QWidget *ConfigurationEditorView::row(const QString &name) const
{
    for (QWidget *row : m_rows) {
        if (row->property("configurationName").toString() == name)
            return row;
    }
    return nullptr;
}

void ConfigurationEditorView::rebuildRows()
{
    // A press on an old row's button may still be on the stack.
    for (QWidget *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const Configuration &configuration : m_state.configurations()) {
        QWidget *row = makeRow(configuration);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}

QWidget *ConfigurationEditorView::makeRow(const Configuration &configuration)
{
    auto *row = new QWidget(this);
    row->setProperty("configurationName", configuration.name);
    row->setAccessibleName(configuration.isActive ? configuration.name + tr(", active")
                                                  : configuration.name);
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    rowLayout->addLayout(layout);
    rowLayout->addWidget(Theme::divider(row));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    auto *name = new ElidedLabel(configuration.name, Qt::ElideRight, row);
    name->setObjectName(QStringLiteral("configurationName"));
    Theme::style(name, Theme::TextStyle::body, Theme::Weight::medium, Theme::Color::primary);
    nameLine->addWidget(name);
    if (configuration.isActive)
        nameLine->addWidget(
            new StatusBadge(tr("active"), Theme::color(Theme::Color::green), std::nullopt, row));
    nameLine->addStretch(1);
    texts->addLayout(nameLine);

    const ConfigProperties &properties = configuration.properties;
    if (properties.project)
        texts->addWidget(propertyLine(tr("Project: ") + *properties.project, row));
    if (properties.account)
        texts->addWidget(propertyLine(tr("Account: ") + *properties.account, row));
    if (properties.region)
        texts->addWidget(propertyLine(tr("Region: ") + *properties.region, row));
    if (properties.zone)
        texts->addWidget(propertyLine(tr("Zone: ") + *properties.zone, row));
    if (properties.impersonateServiceAccount)
        texts->addWidget(
            propertyLine(tr("Impersonates: ") + *properties.impersonateServiceAccount, row));
    layout->addLayout(texts, 1);

    // The active configuration can be neither activated again nor deleted here.
    if (!configuration.isActive) {
        const QString target = configuration.name;
        QPushButton *activate = new SmallButton(tr("Activate"), row);
        // Said with the configuration it acts on: every row has these two.
        activate->setAccessibleName(tr("Activate configuration %1").arg(target));
        connect(activate, &QPushButton::clicked, this,
                [this, target] { m_state.activateConfiguration(target); });
        layout->addWidget(activate);

        auto *remove = new QToolButton(row);
        remove->setIcon(Symbols::icon(QStringLiteral("trash"), Theme::color(Theme::Color::red)));
        remove->setAccessibleName(tr("Delete configuration %1").arg(target));
        remove->setToolTip(tr("Delete configuration %1").arg(target));
        connect(remove, &QToolButton::clicked, this, [this, target] { confirmDelete(target); });
        layout->addWidget(remove);
    }
    return row;
}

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
    question->setDefaultButton(QMessageBox::Cancel);
    connect(remove, &QPushButton::clicked, this,
            [this, name] { m_state.deleteConfiguration(name); });
    question->open();
}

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

    connect(m_nameField, &QLineEdit::textChanged, this,
            &ConfigurationEditorView::updateSheetButtons);
    connect(m_cancel, &QPushButton::clicked, this, &ConfigurationEditorView::cancelSheet);
    connect(m_create, &QPushButton::clicked, this, &ConfigurationEditorView::create);
    updateSheetButtons();
}

void ConfigurationEditorView::openSheet()
{
    // The sheet is its own window: give it the manager window's look.
    m_sheet->setPalette(window()->palette());
    m_sheet->open();
    m_nameField->setFocus(Qt::OtherFocusReason);
}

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
    ++m_creationsRunning;
    updateSheetButtons();
    // The sheet stays open until gcloud has answered, whatever the outcome;
    // the error, if any, reaches the window's banner through the state object.
    QCoro::connect(m_state.createConfiguration(name), this, [this] {
        --m_creationsRunning;
        m_nameField->clear();
        m_sheet->accept();
        updateSheetButtons();
    });
}

void ConfigurationEditorView::updateSheetButtons()
{
    // No trimming: a name of spaces is a name, and gcloud decides on it.
    // A second press while gcloud creates the first would only fail.
    m_create->setEnabled(!m_nameField->text().isEmpty() && m_creationsRunning == 0);
    m_creating->setVisible(m_creationsRunning > 0);
}
