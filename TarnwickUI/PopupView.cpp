/*
 * Stacks a scrolling column of sections above a fixed footer and keeps the pair in step with one
 * shared state object. The sections act on that object directly. Its error and loading signals
 * come back here to build or drop the banner and to switch the spinner and Refresh button. Each
 * opening starts a reload, then picks a first focus, which moves to the project filter if that
 * turns up later. Tab is handled here too, as one ring over column and footer, worked out afresh
 * from the layouts at each press.
 */
#include "TarnwickUI/PopupView.h"

#include "GCloudStateManager/AuthStateManager.h"
#include "TarnwickUI/ADCStatusView.h"
#include "TarnwickUI/AccountSwitcherView.h"
#include "TarnwickUI/ActiveContextView.h"
#include "TarnwickUI/ConfigurationSwitcherView.h"
#include "TarnwickUI/ErrorBanner.h"
#include "TarnwickUI/ImpersonationView.h"
#include "TarnwickUI/ProjectSwitcherView.h"
#include "TarnwickUI/ScrollReveal.h"
#include "TarnwickUI/Spinner.h"
#include "TarnwickUI/SwitchConfirmation.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorotimer.h>

namespace {

// The accessible name repeats the text, so code that changes one later has to change the other, as
// setShowRefreshSuccess does.
QToolButton *footerButton(const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    const int side = Theme::symbolSize(Theme::TextStyle::callout);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(Theme::font(Theme::TextStyle::callout));
    button->setIconSize(QSize(side, side));
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(Symbols::icon(symbol, Theme::color(Theme::Color::accent)));
    Theme::setForeground(button, Theme::color(Theme::Color::accent));
    return button;
}

// The widgets a Tab can stop at below a widget, in the order its layouts put
// them, which is the order on screen: rows are built long after the footer,
// so the order of creation says nothing.
void collectFocusStops(QWidget *widget, QList<QWidget *> &stops);

// An item is a widget, a nested layout or a spacer; spacers fail both tests and are passed over.
void collectFocusStops(QLayout *layout, QList<QWidget *> &stops)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QWidget *widget = item->widget())
            collectFocusStops(widget, stops);
        else if (QLayout *inner = item->layout())
            collectFocusStops(inner, stops);
    }
}

void collectFocusStops(QWidget *widget, QList<QWidget *> &stops)
{
    // A hidden widget takes its whole subtree out of the ring. isHidden is true just for a widget
    // hidden itself, not for one whose parent is hidden, which is enough because parents are
    // tested first.
    if (widget->isHidden())
        return;
    // A widget that accepts Tab ends the descent, so a spin box counts once and its inner field is
    // not a second stop. The test is on the Tab bit: StrongFocus passes, ClickFocus does not.
    if (widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
        stops.append(widget);
        return;
    }
    // A scroll area's content is not an item of a layout, so it has to be reached through
    // widget().
    if (auto *area = qobject_cast<QScrollArea *>(widget)) {
        if (area->widget())
            collectFocusStops(area->widget(), stops);
    } else if (QLayout *layout = widget->layout()) {
        collectFocusStops(layout, stops);
    }
}

} // namespace

// The state object and the clipboard are held by reference here or in the sections and must
// outlive the view. The callback may be empty.
PopupView::PopupView(AuthStateManager &stateManager, SecretClipboarding &clipboard,
                     std::function<void()> onOpenManager, QWidget *parent)
    : QWidget(parent), m_state(stateManager), m_onOpenManager(std::move(onOpenManager)),
      m_switchGuard(new SwitchGuard(stateManager, this))
{
    setFixedSize(fixedSize);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Corvel"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Not a stop of its own: Tab goes to the controls inside.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The popup's own background shows through, rounded where the window is.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(m_scrollArea);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(2);

    m_context = new ActiveContextView(m_state, clipboard, content);
    m_column->addWidget(m_context);
    m_column->addSpacing(4);

    // The banner, when there is one, goes into this slot, with its 4 below.
    m_bannerSlot = new QWidget(content);
    auto *bannerLayout = new QVBoxLayout(m_bannerSlot);
    bannerLayout->setContentsMargins(0, 0, 0, 4);
    m_column->addWidget(m_bannerSlot);

    // Asks before a switch into a context a rule marks; hidden otherwise.
    auto *confirmation = new SwitchConfirmation(*m_switchGuard, content);
    m_column->addWidget(confirmation);
    // The switch may have been asked for from a row far down, with the question out of sight above
    // it. When the pending switch clears, the scroll position stays as it is.
    connect(m_switchGuard, &SwitchGuard::pendingChanged, this, [this, confirmation] {
        if (m_switchGuard->pending())
            m_scrollArea->ensureWidgetVisible(confirmation);
    });

    const auto openManager = [this] {
        if (m_onOpenManager)
            m_onOpenManager();
    };
    m_projects = new ProjectSwitcherView(m_state, *m_switchGuard, content);
    m_accounts = new AccountSwitcherView(m_state, *m_switchGuard, content);
    m_configurations = new ConfigurationSwitcherView(m_state, *m_switchGuard, openManager, content);
    m_impersonation = new ImpersonationView(m_state, content);
    m_adc = new ADCStatusView(m_state, content);
    // The order of this list is the order on screen, and so the order of Tab as well.
    for (QWidget *section : std::initializer_list<QWidget *>{
             m_projects, m_accounts, m_configurations, m_impersonation, m_adc}) {
        m_column->addWidget(Theme::divider(content));
        m_column->addWidget(section);
    }
    // Takes up the spare height when the sections are shorter than the scroll area, so that they
    // stay at the top and are not spread out.
    m_column->addStretch(1);
    m_scrollArea->setWidget(content);
    root->addWidget(m_scrollArea, 1);

    root->addWidget(Theme::divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 10, 12, 8);
    footer->setSpacing(12);
    m_managerButton = footerButton(tr("Manager"), QStringLiteral("arrow.up.forward.square"), this);
    m_managerButton->setObjectName(QStringLiteral("managerButton"));
    m_quitButton = footerButton(tr("Quit"), QStringLiteral("power"), this);
    m_quitButton->setObjectName(QStringLiteral("quitButton"));
    m_spinner = new Spinner(14, this);
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    m_refreshButton = footerButton(tr("Refresh"), QStringLiteral("arrow.clockwise"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    footer->addWidget(m_managerButton);
    footer->addWidget(m_quitButton);
    footer->addStretch(1);
    footer->addWidget(m_spinner);
    footer->addWidget(m_refreshButton);
    root->addLayout(footer);

    connect(m_managerButton, &QToolButton::clicked, this, openManager);
    connect(m_quitButton, &QToolButton::clicked, this, [] { QCoreApplication::quit(); });
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { refreshWithFeedback(); });
    // The filter takes the focus just while it still rests where showEvent put it; a user who has
    // moved on is left alone. The null test matters: with no opening focus and no focus widget,
    // the comparison would hold.
    connect(m_projects, &ProjectSwitcherView::filterAppeared, this, [this] {
        if (isVisible() && m_openingFocus && QApplication::focusWidget() == m_openingFocus)
            m_projects->focusFilter();
    });
    connect(&m_state, &AuthStateManager::lastErrorChanged, this, &PopupView::updateBanner);
    connect(&m_state, &AuthStateManager::isLoadingChanged, this, &PopupView::updateLoading);

    Theme::applyAppearance(this);
    // The signals report changes alone, so the state as it stands now has to be fetched once by
    // hand.
    updateBanner();
    updateLoading();
}

void PopupView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Opening the popup always reloads the context.
    m_state.reload();
    // Typing right away filters the projects; without a filter the first
    // control has the focus.
    m_openingFocus = nullptr;
    if (!m_projects->focusFilter()) {
        const QList<QWidget *> stops = focusStops();
        if (!stops.isEmpty()) {
            m_openingFocus = stops.first();
            m_openingFocus->setFocus(Qt::PopupFocusReason);
        }
    }
    // Drops the position left from an earlier showing.
    m_scrollArea->verticalScrollBar()->setValue(0);
}

// Collected anew at each call, since rows come and go; use the pointers at once and don't keep
// them.
QList<QWidget *> PopupView::focusStops() const
{
    QList<QWidget *> stops;
    collectFocusStops(layout(), stops);
    return stops;
}

bool PopupView::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = focusStops();
    if (stops.isEmpty())
        return false;
    // The stop that has the focus, or holds it (a list's viewport, a spin box's field).
    qsizetype current = -1;
    // Climbs from the focus widget through its parents to the first one that is a stop. The index
    // stays -1 when nothing has the focus or no parent is in the list.
    for (QWidget *focus = QApplication::focusWidget(); focus && current < 0;
         focus = focus->parentWidget())
        current = stops.indexOf(focus);
    const qsizetype count = stops.size();
    // Wraps at both ends. With 5 stops, forward from 4 gives (4 + 1) % 5 = 0 and back from 0 gives
    // (0 + 4) % 5 = 4. Adding count - 1 avoids the negative remainder that subtracting 1 would
    // give. With no current stop, Tab starts at 0 and Backtab at 4.
    const qsizetype target =
        current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    QWidget *stop = stops.at(target);
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // setFocus alone does not scroll, and the base class's handling of Tab is not called.
    ScrollReveal::revealFocus(stop);
    return true;
}

void PopupView::updateBanner()
{
    const std::optional<AppError> &error = m_state.lastError();
    // An equal error keeps the banner that is up, so it is not scrolled to and announced again.
    if (m_banner && error && m_banner->error() == *error)
        return;
    if (m_banner) {
        // The press that led here may still be on the banner's own stack.
        m_banner->hide();
        m_banner->deleteLater();
        // Cleared at once, as the old banner lives on until the event loop deletes it; the delayed
        // reveal below compares against this pointer.
        m_banner = nullptr;
    }
    if (error) {
        // Dismissing just clears the error in the state; the banner goes when this method runs
        // again without one. An empty function is passed when there is nothing to retry.
        m_banner = new ErrorBanner(
            *error, [this] { m_state.setLastError(std::nullopt); },
            m_state.canRetry() ? std::function<void()>([this] { m_state.retry(); })
                               : std::function<void()>(),
            m_bannerSlot);
        m_bannerSlot->layout()->addWidget(m_banner);
        // Once it has its place in the column.
        QTimer::singleShot(0, m_banner, [this, banner = m_banner.data()] {
            // Unless another error has taken its place meanwhile.
            if (banner == m_banner)
                revealBanner();
        });
    }
    // Even an empty slot would take up its bottom margin and the column's spacing if it stayed
    // visible.
    m_bannerSlot->setVisible(error.has_value());
}

// Needs a banner in place; the timer that calls it has checked that.
void PopupView::revealBanner()
{
    // The action that failed may be far down the column: the banner comes
    // into view, and assistive technology announces it.
    m_scrollArea->ensureWidgetVisible(m_bannerSlot, 0, 4);
    QAccessibleEvent alert(m_banner, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void PopupView::updateLoading()
{
    m_spinner->setVisible(m_state.isLoading());
    // Disabling also takes the button out of the Tab ring for as long as the load runs.
    m_refreshButton->setEnabled(!m_state.isLoading());
}

void PopupView::setShowRefreshSuccess(bool shown)
{
    const QString text = shown ? tr("Done") : tr("Refresh");
    m_refreshButton->setText(text);
    m_refreshButton->setAccessibleName(text);
    m_refreshButton->setIcon(
        Symbols::icon(shown ? QStringLiteral("checkmark") : QStringLiteral("arrow.clockwise"),
                      Theme::color(Theme::Color::accent)));
}

QCoro::Task<> PopupView::refreshWithFeedback()
{
    // Runs to its end even when the popup closes or goes away.
    QPointer<PopupView> self(this);
    // Kept in the coroutine's own frame, because members can't be read after a wait during which
    // the view was destroyed.
    AuthStateManager *state = &m_state;
    co_await state->reload();
    // The view is tested before anything of it is touched. With an error standing, the button
    // never says Done.
    if (!self || state->lastError())
        co_return;
    // Marks this run as the latest. If run 1 is still sleeping when run 2 succeeds, run 1 wakes,
    // finds 2 and leaves the label alone; run 2 resets it after its own full wait.
    const int generation = ++m_refreshFeedbackGeneration;
    setShowRefreshSuccess(true);
    co_await QCoro::sleepFor(refreshFeedbackDuration);
    if (self && generation == m_refreshFeedbackGeneration)
        setShowRefreshSuccess(false);
}
