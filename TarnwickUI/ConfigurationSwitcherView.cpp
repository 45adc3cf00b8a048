/*
 * Stacks a header, the configuration list and the button that opens the manager, and connects the
 * list to the state. A clicked name goes to the guard and changes no row by itself. The rows
 * follow when the state emits configurationsChanged and its list is handed to the model, so the
 * active mark shows what the state reports, not what was clicked.
 */
#include "TarnwickUI/ConfigurationSwitcherView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/ConfigurationListView.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The list is built on m_model, so the class has to declare m_model before m_list: members are
// initialised in the order of declaration, not in the order written here.
ConfigurationSwitcherView::ConfigurationSwitcherView(AuthStateManager &stateManager,
                                                     SwitchGuard &guard,
                                                     std::function<void()> onOpenManager,
                                                     QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_guard(guard),
      m_onOpenManager(std::move(onOpenManager)), m_model(new ConfigurationListModel(this)),
      m_list(new ConfigurationListView(m_model, this)),
      m_manageButton(new QPushButton(tr("Manage Configurations..."), this))
{
    m_list->setObjectName(QStringLiteral("configurationList"));
    m_manageButton->setObjectName(QStringLiteral("manageButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(
        new SectionHeader(tr("Configurations"), QStringLiteral("slider.horizontal.3"), this));
    layout->addWidget(m_list);

    auto *manageRow = new QHBoxLayout;
    manageRow->setContentsMargins(8, 2, 8, 0);
    m_manageButton->setFont(Theme::font(Theme::TextStyle::callout));
    m_manageButton->setAccessibleName(m_manageButton->text());
    connect(m_manageButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the button does nothing.
        if (m_onOpenManager)
            m_onOpenManager();
    });
    manageRow->addWidget(m_manageButton);
    manageRow->addStretch(1);
    layout->addLayout(manageRow);

    connect(m_list, &ConfigurationListView::configurationClicked, this,
            [this](const QString &name) { m_guard.activateConfiguration(name); });
    connect(&m_state, &AuthStateManager::configurationsChanged, this,
            [this] { m_model->setConfigurations(m_state.configurations()); });
    // The signal tells of later changes; the configurations already known have to be fetched once
    // here.
    m_model->setConfigurations(m_state.configurations());
}
