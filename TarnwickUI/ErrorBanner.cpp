/*
 * Builds a tinted strip for one error: a symbol, the message and a dismiss button in the top row,
 * then a row for the optional buttons, then the optional full text. The constructor decides from
 * the error and the callbacks which of these exist, and nothing is added later, so another error
 * needs another banner. Presses go straight to the callbacks; the banner neither hides nor deletes
 * itself, which is left to its owner.
 */
#include "TarnwickUI/ErrorBanner.h"

#include "Models/InertText.h"
#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The whole text opens this many lines tall, at most this height, and
// scrolls beyond it.
constexpr int detailsLines = 7;
constexpr int detailsMaximumHeight = 150;

} // namespace

ErrorBanner::ErrorBanner(const AppError &error, std::function<void()> onDismiss,
                         std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_error(error), m_onDismiss(std::move(onDismiss)),
      m_onRetry(std::move(onRetry))
{
    const QString headline = error.headline();
    m_message = new ElidedLabel(headline, Qt::ElideRight, this);
    m_dismiss = new QToolButton(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto *layout = new QHBoxLayout;
    layout->setSpacing(8);
    column->addLayout(layout);

    auto *symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                   Theme::color(Theme::Color::yellow),
                                   Theme::symbolSize(Theme::TextStyle::body), this);
    layout->addWidget(symbol, 0, Qt::AlignTop);
    // "Details" and "Retry" go on a line of their own under the message, so
    // that the message keeps the banner's width in every language.
    auto *actions = new QHBoxLayout;
    // The symbol's width plus the 8 of spacing in the row above, so the buttons start exactly
    // under the message.
    actions->setContentsMargins(symbol->sizeHint().width() + 8, 0, 0, 0);
    actions->setSpacing(8);

    m_message->setMaximumLines(2);
    // The message takes the width the controls leave; it never pushes them out.
    QSizePolicy messagePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The new policy replaces the one setMaximumLines installed, so height-for-width has to be
    // switched on again for a message that wraps to two lines.
    messagePolicy.setHeightForWidth(true);
    m_message->setSizePolicy(messagePolicy);
    Theme::style(m_message, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::primary);
    layout->addWidget(m_message, 1);

    // The whole text, when it says more than the first line.
    const QString whole = error.details();
    // Both sides of the details exist only in this case; m_details and m_detailsText stay null
    // when the headline already says everything.
    if (whole.trimmed() != headline) {
        m_details = new SmallButton(tr("Details"), this);
        m_details->setObjectName(QStringLiteral("detailsButton"));
        m_details->setCheckable(true);
        actions->addWidget(m_details);

        // gcloud's own output: its controls shown, never obeyed.
        m_detailsText = new QPlainTextEdit(InertText::lines(whole.trimmed()), this);
        m_detailsText->setObjectName(QStringLiteral("detailsText"));
        m_detailsText->setReadOnly(true);
        m_detailsText->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                               Qt::TextSelectableByKeyboard);
        // Tab moves on to the next control instead of ending up in the text.
        m_detailsText->setTabChangesFocus(true);
        m_detailsText->setFrameShape(QFrame::NoFrame);
        m_detailsText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_detailsText->setFont(Theme::font(Theme::TextStyle::caption));
        m_detailsText->setAccessibleName(tr("Error details"));
        QPalette palette = m_detailsText->palette();
        palette.setColor(QPalette::Base, Theme::color(Theme::Color::windowBackground));
        palette.setColor(QPalette::Text, Theme::color(Theme::Color::primary));
        m_detailsText->setPalette(palette);
        const QFontMetrics metrics(m_detailsText->font());
        // Seven lines plus 8, capped: a line spacing of 14 gives 106, while 22 would give 162 and
        // is held to 150.
        m_detailsText->setFixedHeight(
            std::min(detailsMaximumHeight, detailsLines * metrics.lineSpacing() + 8));
        m_detailsText->hide();
        column->addWidget(m_detailsText);
        connect(m_details, &QAbstractButton::toggled, this, &ErrorBanner::setDetailsShown);
        // The button starts unchecked, so toggled has not fired yet; this call sets the accessible
        // name that goes with the closed state.
        setDetailsShown(false);
    }

    if (m_onRetry) {
        m_retry = new SmallButton(tr("Retry"), this);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        m_retry->setAccessibleName(tr("Retry"));
        connect(m_retry, &QAbstractButton::clicked, this, [this] { m_onRetry(); });
        actions->addWidget(m_retry);
    }
    actions->addStretch(1);
    // The stretch counts as one item, so more than 1 means that at least one button was added.
    // Index 1 puts the row between the message and the full text, which is already in the column.
    // An unused row has no parent and is deleted here.
    if (actions->count() > 1)
        column->insertLayout(1, actions);
    else
        delete actions;

    const int captionSize = Theme::symbolSize(Theme::TextStyle::caption);
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(
        Symbols::icon(QStringLiteral("xmark"), Theme::color(Theme::Color::secondary)));
    m_dismiss->setIconSize(QSize(captionSize, captionSize));
    m_dismiss->setToolTip(tr("Dismiss the error"));
    m_dismiss->setAccessibleName(tr("Dismiss the error"));
    // Called without a check, unlike onRetry, so onDismiss must not be empty. The callback runs
    // inside the button's signal; an owner that removes the banner there must use deleteLater.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_onDismiss(); });
    layout->addWidget(m_dismiss, 0, Qt::AlignTop);

    setAccessibleName(headline);
    setAccessibleDescription(whole);
}

void ErrorBanner::setDetailsShown(bool shown)
{
    // Needs both details widgets, so it may be called only when the constructor made them.
    m_detailsText->setVisible(shown);
    m_details->setText(shown ? tr("Hide") : tr("Details"));
    m_details->setAccessibleName(shown ? tr("Hide the error details")
                                       : tr("Show the error details"));
    m_details->updateGeometry();
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Theme::color(Theme::Color::red, 0.10));
}
