#include "Corvel/PopupWindow.h"

#include "TarnwickUI/Theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A soft shadow under a card: rounded layers, each a little larger and as
// faint, so that they add up to a shade that fades out from the card's edge.
void paintShadow(QPainter &painter, const QRect &card)
{
    constexpr int blur = 12;
    constexpr int drop = 4;
    const bool dark = Theme::color(Theme::Color::windowBackground).lightness() < 128;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, dark ? 11 : 7));
    for (int spread = blur; spread > 0; --spread) {
        const QRectF layer =
            QRectF(card.translated(0, drop)).adjusted(-spread, -spread, spread, spread);
        painter.drawRoundedRect(layer, PopupWindow::cornerRadius + spread,
                                PopupWindow::cornerRadius + spread);
    }
    painter.restore();
}

QPainterPath cardPath(const QRect &card)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(card), PopupWindow::cornerRadius, PopupWindow::cornerRadius);
    return path;
}

} // namespace

PopupWindow::PopupWindow(WindowSystem::Kind kind, QWidget *parent)
    : QWidget(parent), m_scrollArea(new QScrollArea(this)), m_edge(new QWidget(this)), m_kind(kind),
      m_popupFlags(
          (kind == WindowSystem::Kind::x11 ? Qt::Popup : Qt::Tool | Qt::WindowStaysOnTopHint) |
          Qt::FramelessWindowHint)
{
    setWindowFlags(m_popupFlags);
    setAccessibleName(tr("Corvel"));
    setWindowTitle(title());
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the view's controls are.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(false);
    // The card below is the background, rounded where the look is.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    m_edge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_edge->installEventFilter(this);
    Theme::applyAppearance(this);
    setAutoFillBackground(false);
    applyLook();
}

PopupWindow::Look PopupWindow::lookFor(WindowSystem::Kind kind, bool compositing)
{
    if (kind == WindowSystem::Kind::wayland)
        return Look::rounded;
    return compositing ? Look::shadowed : Look::square;
}

void PopupWindow::setView(QWidget *view)
{
    m_scrollArea->setWidget(view);
    // The view is drawn on the card; the window is painted here, not by its palette.
    view->setAutoFillBackground(false);
    setAutoFillBackground(false);
    m_edge->raise();
}

QWidget *PopupWindow::view() const
{
    return m_scrollArea->widget();
}

void PopupWindow::setLook(Look look)
{
    if (m_look == look || isVisible())
        return;
    m_look = look;
    applyLook();
}

void PopupWindow::updateLook()
{
    setLook(lookFor(m_kind, WindowSystem::isCompositing()));
}

QMargins PopupWindow::cardMargins() const
{
    return !m_asWindow && m_look == Look::shadowed ? shadowMargins : QMargins();
}

void PopupWindow::setCardGeometry(const QRect &card)
{
    const QRect outer = card.marginsAdded(cardMargins());
    setFixedSize(outer.size());
    setGeometry(outer);
    // The shadow's margins are measured from the window's new size.
    if (isVisible() && !m_asWindow && m_kind != WindowSystem::Kind::wayland)
        WindowSystem::setInputMargins(windowHandle(), cardMargins());
}

QRect PopupWindow::cardGeometry() const
{
    return geometry().marginsRemoved(cardMargins());
}

void PopupWindow::applyLook()
{
    const bool translucent = isCard();
    if (testAttribute(Qt::WA_TranslucentBackground) != translucent) {
        // Qt chooses a window's visual (with or without alpha) when it makes it.
        if (testAttribute(Qt::WA_WState_Created))
            destroy();
        setAttribute(Qt::WA_TranslucentBackground, translucent);
    }
    layout()->setContentsMargins(cardMargins());
    m_edge->setVisible(!m_asWindow);
    m_edge->setGeometry(rect().marginsRemoved(cardMargins()));
    update();
}

void PopupWindow::setShownAsWindow(bool asWindow)
{
    if (m_asWindow == asWindow || isVisible())
        return;
    m_asWindow = asWindow;
    setWindowFlags(asWindow ? Qt::WindowFlags(Qt::Window) : m_popupFlags);
    applyLook();
}

QString PopupWindow::desktopId()
{
    const QString application = QGuiApplication::desktopFileName();
    return application.isEmpty() ? QString() : application + QStringLiteral(".Popup");
}

void PopupWindow::setVisible(bool visible)
{
    if (visible && !isVisible() && !m_asWindow && m_kind != WindowSystem::Kind::wayland) {
        winId(); // the native window, so that its properties are set before Qt maps it
        // KWin lists a managed tool window as a task unless it asks not to be.
        // The window manager drops the state when the window is withdrawn, so it
        // is asked for again at each show.
        if (m_kind == WindowSystem::Kind::xwayland)
            WindowSystem::keepOffTaskbar(windowHandle());
        if (!cardMargins().isNull())
            WindowSystem::setFrameExtents(windowHandle(), cardMargins());
        // A click on the panel under the shadow is the panel's.
        WindowSystem::setInputMargins(windowHandle(), cardMargins());
    }
    const QString popupId = desktopId();
    if (!visible || isVisible() || popupId.isEmpty()) {
        QWidget::setVisible(visible);
        return;
    }
    // Qt's Wayland plugin takes the app_id from the application's desktop file
    // name each time it maps a window, and has no other way to set it.
    const QString applicationId = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(popupId);
    QWidget::setVisible(true);
    QGuiApplication::setDesktopFileName(applicationId);
}

void PopupWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopupWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and does not
    // count as closing.
    if (!event->spontaneous())
        emit hidden();
}

void PopupWindow::mousePressEvent(QMouseEvent *event)
{
    // The shadow is not the popup: a press there is a press outside.
    if (!rect().marginsRemoved(cardMargins()).contains(event->position().toPoint())) {
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PopupWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_edge->setGeometry(rect().marginsRemoved(cardMargins()));
}

void PopupWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = Theme::color(Theme::Color::windowBackground);
    if (!isCard()) {
        painter.fillRect(rect(), background);
        return;
    }
    const QRect card = rect().marginsRemoved(cardMargins());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_look == Look::shadowed)
        paintShadow(painter, card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cardPath(card), background);
}

bool PopupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edge && event->type() == QEvent::Paint) {
        paintEdge(m_edge);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PopupWindow::paintEdge(QWidget *edge)
{
    QPainter painter(edge);
    const QRect card = edge->rect();
    if (!isCard()) {
        // Square, on whatever is below: a border keeps it apart from a window of the same colour.
        painter.setPen(Theme::color(Theme::Color::controlBorder));
        painter.drawRect(card.adjusted(0, 0, -1, -1));
        return;
    }
    // What the view drew into the corners (a scroll bar's end, say) goes, and
    // the shadow shows there instead.
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRect(QRectF(card));
    corners = corners.subtracted(cardPath(card));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(corners, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_look == Look::shadowed) {
        painter.setClipPath(corners);
        paintShadow(painter, card);
        painter.setClipping(false);
    }
    QPainterPath edgeLine;
    edgeLine.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);
    painter.setPen(QPen(Theme::color(Theme::Color::separator), 1));
    painter.drawPath(edgeLine);
}
