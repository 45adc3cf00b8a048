/*
 * Lays out one error as a single row: a warning symbol, the message, an optional retry button and
 * a dismiss button, painted over a red rounded rectangle. The text is read once, in the
 * constructor, so a different error needs a new banner. A press only runs the matching callback;
 * the banner neither hides nor deletes itself, which is left to its owner.
 */
#include "TarnwickUI/ErrorBanner.h"

#include "TarnwickUI/ElidedLabel.h"
#include "TarnwickUI/SmallButton.h"
#include "TarnwickUI/SymbolLabel.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

ErrorBanner::ErrorBanner(const AppError &error, std::function<void()> onDismiss,
                         std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_error(error), m_onDismiss(std::move(onDismiss)),
      m_onRetry(std::move(onRetry)),
      m_message(new ElidedLabel(error.errorDescription(), Qt::ElideRight, this)),
      m_dismiss(new QToolButton(this))
{
    m_message->setObjectName(QStringLiteral("message"));
    m_dismiss->setObjectName(QStringLiteral("dismissButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    layout->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"),
                                      Theme::color(Theme::Color::yellow),
                                      Theme::symbolSize(Theme::TextStyle::body), this));

    m_message->setMaximumLines(2);
    // The message takes the width the controls leave; it never pushes them out.
    QSizePolicy messagePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A fresh QSizePolicy starts without this flag; it is set to match a label whose height
    // depends on whether the text needs its second line.
    messagePolicy.setHeightForWidth(true);
    m_message->setSizePolicy(messagePolicy);
    Theme::style(m_message, Theme::TextStyle::callout, Theme::Weight::regular,
                 Theme::Color::primary);
    layout->addWidget(m_message, 1);

    // An empty std::function tests false, so m_retry stays null and nothing is connected.
    if (m_onRetry) {
        m_retry = new SmallButton(tr("Retry"), this);
        m_retry->setObjectName(QStringLiteral("retryButton"));
        connect(m_retry, &QAbstractButton::clicked, this, [this] { m_onRetry(); });
        layout->addWidget(m_retry);
    }

    const int captionSize = Theme::symbolSize(Theme::TextStyle::caption);
    m_dismiss->setAutoRaise(true);
    m_dismiss->setIcon(
        Symbols::icon(QStringLiteral("xmark"), Theme::color(Theme::Color::secondary)));
    m_dismiss->setIconSize(QSize(captionSize, captionSize));
    m_dismiss->setToolTip(tr("Dismiss"));
    m_dismiss->setAccessibleName(tr("Dismiss"));
    // Called without a test for emptiness, unlike onRetry: callers must pass a real callable,
    // because invoking an empty std::function throws.
    connect(m_dismiss, &QToolButton::clicked, this, [this] { m_onDismiss(); });
    layout->addWidget(m_dismiss);

    // The full text, including whatever the two visible lines had to cut off.
    setAccessibleName(error.errorDescription());
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Theme::color(Theme::Color::red, 0.10));
}
