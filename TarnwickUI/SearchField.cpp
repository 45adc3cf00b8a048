/*
 * Builds a filter field from a symbol, a line edit and a clear button, and paints the rounded fill
 * behind them. The line edit holds the only copy of the text: typing, setText() and clearing all
 * end in its textChanged signal, which shows or hides the button and is passed on to the owner. An
 * event filter sees the edit's keys first, to give Escape and Down their own meaning.
 */
#include "TarnwickUI/SearchField.h"

#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

SearchField::SearchField(const QString &placeholder, QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_clear(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_clear->setObjectName(QStringLiteral("searchClearButton"));
    const QColor secondary = Theme::color(Theme::Color::secondary);
    const int calloutSize = Theme::symbolSize(Theme::TextStyle::callout);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("magnifyingglass"), secondary, calloutSize, this));

    // Key events go to the edit, which has the focus, so this widget sees them only through a
    // filter.
    m_edit->installEventFilter(this);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFont(Theme::font(Theme::TextStyle::body));
    // The field sits on the row's own fill.
    QPalette editPalette = m_edit->palette();
    editPalette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(editPalette);
    m_edit->setTextMargins(0, 0, 0, 0);
    layout->addWidget(m_edit, 1);

    m_clear->setAutoRaise(true);
    m_clear->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), secondary));
    m_clear->setIconSize(QSize(calloutSize, calloutSize));
    m_clear->setToolTip(tr("Clear the filter"));
    m_clear->setAccessibleName(tr("Clear the filter"));
    // Clicking the button leaves the keyboard in the text, ready for the next filter.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setVisible(false);
    layout->addWidget(m_clear);

    // No signal is sent from here: clearing the edit sets off the handler below, which also hides
    // the button.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_edit->clear(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        emit textChanged(text);
    });
}

bool SearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return false;
    // A window that closes on Escape asks first whether a widget wants it.
    const bool clearing = !m_edit->text().isEmpty();
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the ShortcutOverride makes Qt deliver Escape as an ordinary key press instead
        // of a shortcut, and the text is cleared on that press. With empty text neither event is
        // taken, so Escape passes on.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && clearing) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_edit->clear();
            return true;
        }
        // Taken only on the press itself, so one stroke emits once although a ShortcutOverride may
        // come before it.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Down &&
            key->modifiers() == Qt::NoModifier) {
            emit downPressed();
            return true;
        }
    }
    return false;
}

QString SearchField::text() const
{
    return m_edit->text();
}

void SearchField::setText(const QString &text)
{
    // A text that differs from the present one emits textChanged, just as typing does; an equal
    // one emits nothing.
    m_edit->setText(text);
}

void SearchField::focusText(Qt::FocusReason reason)
{
    m_edit->setFocus(reason);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Theme::color(Theme::Color::quaternaryFill));
}
