/*
 * Lists the accounts the state object knows and lets a click ask for a switch. Every
 * accountsChanged signal throws the rows away and builds them anew, so a row never has to be
 * updated in place. A click goes to the guard, not to the state object, and changes nothing here
 * itself: the active mark moves when the accounts are next reported.
 */
#include "TarnwickUI/AccountSwitcherView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/RowButton.h"
#include "TarnwickUI/SectionHeader.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// m_rowsLayout is created without a parent; addLayout below hands it to the section's layout,
// which then owns it.
AccountSwitcherView::AccountSwitcherView(AuthStateManager &stateManager, SwitchGuard &guard,
                                         QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_guard(guard), m_rowsLayout(new QVBoxLayout),
      m_emptyText(new QLabel(tr("No authenticated accounts"), this))
{
    m_emptyText->setObjectName(QStringLiteral("emptyText"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new SectionHeader(tr("Accounts"), QStringLiteral("person.2"), this));
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(4);
    layout->addLayout(m_rowsLayout);
    Theme::style(m_emptyText, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::secondary);
    m_emptyText->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_emptyText);

    connect(&m_state, &AuthStateManager::accountsChanged, this, &AccountSwitcherView::rebuildRows);
    rebuildRows();
}

void AccountSwitcherView::rebuildRows()
{
    // The press that led here may still be on the stack of an old row.
    for (RowButton *row : std::as_const(m_rows)) {
        // The row is hidden at once because deleteLater waits for the event loop; otherwise old
        // and new rows would show side by side until then.
        row->hide();
        row->deleteLater();
    }
    // Emptied before the new rows are added, so rows() does not hand out buttons that are due for
    // deletion.
    m_rows.clear();
    for (const Account &account : m_state.accounts()) {
        RowButton *row = makeRow(account);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    m_emptyText->setVisible(m_state.accounts().isEmpty());
}

// Builds the row for one account as a child of this view; the caller places it in the layout and
// in m_rows.
RowButton *AccountSwitcherView::makeRow(const Account &account)
{
    auto *row =
        new RowButton(account.isActive ? account.email + tr(", active") : account.email, this);
    row->setHighlighted(account.isActive);
    QHBoxLayout *content = row->contentLayout();

    const QString symbol = account.accountType == AccountType::serviceAccount
                               ? QStringLiteral("gearshape.fill")
                               : QStringLiteral("person.fill");
    auto *icon = new SymbolLabel(symbol, Theme::color(Theme::Color::secondary),
                                 Theme::symbolSize(Theme::TextStyle::callout), row);
    icon->setBoxWidth(14);
    content->addWidget(icon);

    auto *email = new ElidedLabel(account.email, Qt::ElideMiddle, row);
    Theme::style(email, Theme::TextStyle::body, Theme::Weight::regular, Theme::Color::primary);
    content->addWidget(email, 1);

    if (account.isActive)
        content->addWidget(
            new StatusBadge(tr("active"), Theme::color(Theme::Color::green), std::nullopt, row));

    // A copy, since the account is a reference into the state's list and the click comes later,
    // when that list may have been replaced.
    const QString target = account.email;
    connect(row, &RowButton::clicked, this, [this, target] { m_guard.switchAccount(target); });
    return row;
}
