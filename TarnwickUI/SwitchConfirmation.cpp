/*
 * Shows the question for a switch that the guard holds back, and passes the answer on. The guard
 * owns the waiting switch; this widget keeps no copy and reads it afresh whenever pendingChanged
 * arrives or it paints. A click on either button goes straight to the guard's confirm or cancel,
 * whose signal comes back to showPending and hides the widget. Keys take the same route: Escape is
 * first claimed from the shortcut system, then handled as a key press. The guard is held by
 * reference and must outlive the widget.
 */
#include "TarnwickUI/SwitchConfirmation.h"

#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/SwitchGuard.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

SwitchConfirmation::SwitchConfirmation(SwitchGuard &guard, QWidget *parent)
    : QWidget(parent), m_guard(guard), m_question(new QLabel(this)),
      m_reason(new ElidedLabel(QString(), Qt::ElideMiddle, this)),
      m_switch(new SmallButton(tr("Switch"), this)), m_cancel(new SmallButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("switchConfirmation"));
    m_question->setObjectName(QStringLiteral("switchQuestion"));
    m_reason->setObjectName(QStringLiteral("switchReason"));
    m_switch->setObjectName(QStringLiteral("confirmSwitchButton"));
    m_cancel->setObjectName(QStringLiteral("cancelSwitchButton"));
    // The names say what they answer, apart from the popup's other buttons.
    m_cancel->setAccessibleName(tr("Cancel the switch"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    m_questionRow = new QHBoxLayout;
    m_questionRow->setSpacing(6);
    Theme::style(m_question, Theme::TextStyle::callout, Theme::Weight::semibold,
                 Theme::Color::primary);
    m_question->setWordWrap(true);
    m_questionRow->addWidget(m_question, 1);
    layout->addLayout(m_questionRow);
    Theme::style(m_reason, Theme::TextStyle::caption, Theme::Weight::regular,
                 Theme::Color::secondary);
    layout->addWidget(m_reason);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_switch);
    layout->addLayout(buttons);

    connect(m_switch, &QPushButton::clicked, &m_guard, &SwitchGuard::confirm);
    connect(m_cancel, &QPushButton::clicked, &m_guard, &SwitchGuard::cancel);
    connect(&m_guard, &SwitchGuard::pendingChanged, this, &SwitchConfirmation::showPending);
    // Sets the first state by hand: a switch may already be waiting when the widget is built, and
    // no signal would announce it. Otherwise this hides the widget.
    showPending();
}

void SwitchConfirmation::showPending()
{
    const auto &pending = m_guard.pending();
    setVisible(pending.has_value());
    // Once hidden, the old texts and badge may stay; the next waiting switch replaces them before
    // they matter.
    if (!pending)
        return;
    const ContextRule &rule = pending->match.rule;
    if (m_badge) {
        // deleteLater leaves the old badge alive until the event loop runs again, so it is hidden
        // now to keep it from standing beside its successor.
        m_badge->hide();
        m_badge->deleteLater();
        m_badge = nullptr;
    }
    if (!rule.label.isEmpty()) {
        m_badge = StatusBadge::forRule(rule, this);
        m_badge->setObjectName(QStringLiteral("switchRuleBadge"));
        // Aligned to the top, so that the badge stays by the first line when a long question
        // wraps.
        m_questionRow->insertWidget(0, m_badge, 0, Qt::AlignTop);
    }
    m_question->setText(tr("Switch to %1?").arg(pending->target));
    // The three values go in with one arg call: a pattern that itself holds "%1" is shown as it
    // is, not filled in again.
    m_reason->setText(
        tr("%1 %2 matches %3, which asks first.")
            .arg(ContextRule::targetLabel(rule.target), pending->match.value, rule.pattern));
    m_switch->setAccessibleName(tr("Switch to %1").arg(pending->target));
    setAccessibleName(m_question->text() + u' ' + m_reason->text());
    update();
    // The safe answer has the focus: a second Enter must not switch.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

bool SwitchConfirmation::event(QEvent *event)
{
    // Escape is ours while the question stands, before the popup closes on it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which then
            // reaches keyPressEvent, instead of firing a shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void SwitchConfirmation::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_guard.cancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter arrives here when the focused child leaves it unhandled. Unless "Switch" itself
        // has the focus, it counts as "Cancel".
        if (m_switch->hasFocus())
            m_switch->click();
        else
            m_cancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SwitchConfirmation::paintEvent(QPaintEvent *)
{
    const auto &pending = m_guard.pending();
    if (!pending)
        return;
    QPainter painter(this);
    Theme::paintCard(painter, rect(), 6, Theme::ruleCard(pending->match.rule.color));
}
