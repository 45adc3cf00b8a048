#include "TarnwickUI/ConfigurationSwitcherView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ConfigurationSwitcherView::ConfigurationSwitcherView(AuthStateManager &stateManager,
                                                     SwitchGuard &guard,
                                                     std::function<void()> onOpenManager,
                                                     QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_guard(guard),
      m_onOpenManager(std::move(onOpenManager)), m_rowsLayout(new QVBoxLayout),
      m_manageButton(new QPushButton(tr("Manage Configurations..."), this))
{
    m_manageButton->setObjectName(QStringLiteral("manageButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        new SectionHeader(tr("Configurations"), QStringLiteral("slider.horizontal.3"), this));
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    layout->addLayout(m_rowsLayout);

    auto *manageRow = new QHBoxLayout;
    manageRow->setContentsMargins(8, 2, 8, 0);
    m_manageButton->setFont(Theme::font(Theme::TextStyle::callout));
    m_manageButton->setAccessibleName(m_manageButton->text());
    connect(m_manageButton, &QPushButton::clicked, this, [this] {
        if (m_onOpenManager)
            m_onOpenManager();
    });
    manageRow->addWidget(m_manageButton);
    manageRow->addStretch(1);
    layout->addLayout(manageRow);

    connect(&m_state, &AuthStateManager::configurationsChanged, this,
            &ConfigurationSwitcherView::rebuildRows);
    rebuildRows();
}

void ConfigurationSwitcherView::rebuildRows()
{
    // The press that led here may still be on the stack of an old row.
    for (RowButton *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const Configuration &configuration : m_state.configurations()) {
        RowButton *row = makeRow(configuration);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}

RowButton *ConfigurationSwitcherView::makeRow(const Configuration &configuration)
{
    auto *row = new RowButton(
        configuration.isActive ? configuration.name + tr(", active") : configuration.name, this);
    row->setHighlighted(configuration.isActive);
    QHBoxLayout *content = row->contentLayout();

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new ElidedLabel(configuration.name, Qt::ElideRight, row);
    name->setObjectName(QStringLiteral("configurationName"));
    Theme::style(name, Theme::TextStyle::body, Theme::Weight::regular, Theme::Color::primary);
    texts->addWidget(name);
    if (const auto &project = configuration.properties.project) {
        auto *projectLine = new ElidedLabel(*project, Qt::ElideRight, row);
        projectLine->setObjectName(QStringLiteral("configurationProject"));
        Theme::style(projectLine, Theme::TextStyle::caption, Theme::Weight::regular,
                     Theme::Color::secondary);
        texts->addWidget(projectLine);
    }
    content->addLayout(texts, 1);

    if (configuration.isActive)
        content->addWidget(
            new StatusBadge(tr("active"), Theme::color(Theme::Color::green), std::nullopt, row));

    const QString target = configuration.name;
    connect(row, &RowButton::clicked, this,
            [this, target] { m_guard.activateConfiguration(target); });
    return row;
}
