/*
 * Lays out and paints a configuration row, with static functions for the button rectangles so that
 * painting and click handling can share one geometry. Buttons are placed from the right edge
 * inwards, delete first and then "Activate", and the texts get the width that remains. Row height
 * comes from the same constants, fonts and line table that paint uses, so a change to one side has
 * to be made on the other too. The data is read from the list behind ConfigurationListModel, and
 * an index of another model counts as inactive with no property lines.
 */
#include "TarnwickUI/ConfigurationRowDelegate.h"

#include "Models/InertText.h"
#include "TarnwickUI/ConfigurationListModel.h"
#include "TarnwickUI/StatusBadge.h"
#include "TarnwickUI/Symbols.h"
#include "TarnwickUI/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>

#include <array>
#include <utility>

namespace {
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int spacing = 8;
constexpr int lineSpacing = 2;
constexpr int deleteSide = 24;

// The tab's texts keep the context they had as widgets, and so their German.
QString text(const char *source)
{
    // The macro around the literals merely marks them for extraction; the lookup happens here, at
    // run time, so the context must be the same string in both places.
    return QCoreApplication::translate("ConfigurationEditorView", source);
}

// The order here is the order on screen. lineCount and propertyLines both walk this table, so a
// property added here gains its line and the height for it together.
constexpr std::array<std::pair<GCloudProperty, const char *>, 5> lineLabels{{
    {GCloudProperty::project, QT_TRANSLATE_NOOP("ConfigurationEditorView", "Project: ")},
    {GCloudProperty::account, QT_TRANSLATE_NOOP("ConfigurationEditorView", "Account: ")},
    {GCloudProperty::region, QT_TRANSLATE_NOOP("ConfigurationEditorView", "Region: ")},
    {GCloudProperty::zone, QT_TRANSLATE_NOOP("ConfigurationEditorView", "Zone: ")},
    {GCloudProperty::impersonateServiceAccount,
     QT_TRANSLATE_NOOP("ConfigurationEditorView", "Impersonates: ")},
}};

const ConfigurationList *listOf(const QModelIndex &index)
{
    // An index without a model also ends up as null here, so callers need one check for both
    // cases.
    const auto *model = qobject_cast<const ConfigurationListModel *>(index.model());
    return model && index.row() < model->rowCount() ? &model->configurations() : nullptr;
}

// Read from the list itself: a row's height is asked for every row at layout,
// and the model would make the configuration's strings for it.
bool isActive(const QModelIndex &index)
{
    const ConfigurationList *list = listOf(index);
    return list && list->isActiveAt(index.row());
}

int lineCount(const QModelIndex &index)
{
    const ConfigurationList *list = listOf(index);
    if (!list)
        return 0;
    int count = 0;
    // Counts a property as set when its raw value is not null, while propertyLines asks valueAt.
    // The two have to agree on what is set, or the text would not fit the row's height.
    for (const auto &[property, label] : lineLabels)
        count += list->valueUtf8At(index.row(), property).isNull() ? 0 : 1;
    return count;
}

QString activeText()
{
    return text(QT_TRANSLATE_NOOP("ConfigurationEditorView", "active"));
}

QString activateText()
{
    return text(QT_TRANSLATE_NOOP("ConfigurationEditorView", "Activate"));
}

QSize activateSize()
{
    const QFontMetrics metrics(Theme::font(Theme::TextStyle::callout));
    // Measured from the translated word, so a longer translation widens the button. The 18 and 8
    // pixels are the room around the text.
    return {metrics.horizontalAdvance(activateText()) + 18, metrics.height() + 8};
}

int nameLineHeight()
{
    const QFontMetrics body(Theme::font(Theme::TextStyle::body, Theme::Weight::medium));
    // The badge counts even for a row that shows none, so the name line has the same height in
    // active and inactive rows.
    return std::max(body.height(), StatusBadge::sizeFor(activeText(), false).height());
}

} // namespace

QStringList ConfigurationRowDelegate::propertyLines(const QModelIndex &index)
{
    QStringList lines;
    const ConfigurationList *list = listOf(index);
    if (!list)
        return lines;
    for (const auto &[property, label] : lineLabels) {
        if (const std::optional<QString> value = list->valueAt(index.row(), property))
            lines.append(text(label) + *value);
    }
    return lines;
}

QRect ConfigurationRowDelegate::deleteRect(const QRect &row, const QModelIndex &index)
{
    // A null rectangle stands for "no button". activateRect and paint test for it, so the active
    // configuration gets neither button.
    if (isActive(index))
        return {};
    // The last pixel belongs to the divider and is left out of the centring. In a row at 0,0 that
    // is 300 wide and 41 high, the button lies at x = 299 + 1 - 12 - 24 = 264 and y = (40 - 24) /
    // 2 = 8.
    const int content = row.height() - 1;
    return {row.right() + 1 - horizontalPadding - deleteSide,
            row.top() + (content - deleteSide) / 2, deleteSide, deleteSide};
}

QRect ConfigurationRowDelegate::activateRect(const QRect &row, const QModelIndex &index)
{
    const QRect remove = deleteRect(row, index);
    if (remove.isNull())
        return {};
    const QSize size = activateSize();
    const int content = row.height() - 1;
    // Placed from the delete button's left edge: with that at 264 and a button 60 wide, x is 264 -
    // 8 - 60 = 196.
    return {remove.left() - spacing - size.width(), row.top() + (content - size.height()) / 2,
            size.width(), size.height()};
}

QSize ConfigurationRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const QFontMetrics caption(Theme::font(Theme::TextStyle::caption));
    // Two set properties, a name line of 20 and a caption height of 15 give 20 + 2 * (2 + 15) =
    // 54, and the row is 54 + 16 + 1 = 71 high. With no property set, the taller button decides an
    // inactive row's height.
    const int texts = nameLineHeight() + lineCount(index) * (lineSpacing + caption.height());
    const int buttons = isActive(index) ? 0 : std::max(activateSize().height(), deleteSide);
    // The divider under every row takes the last pixel.
    return {option.rect.width(), std::max(texts, buttons) + 2 * verticalPadding + 1};
}

void ConfigurationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const bool active = isActive(index);
    const QRect row = option.rect;
    // The view uses the same painter for other rows, so pen, font and render hint are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
        // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the line
        // sharp. The bottom is drawn in by one more pixel to stay off the divider.
        painter->setPen(QPen(Theme::color(Theme::Color::accent), 1));
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -1.5), 4, 4);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(row.adjusted(0, 0, 0, -1), Theme::color(Theme::Color::primary, 0.04));
    }
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1),
                      Theme::color(Theme::Color::separator));

    // QRect::right() is the last pixel inside the rectangle, hence the + 1. This is the limit for
    // the texts, and it moves left of the "Activate" button when there is one.
    int right = row.right() + 1 - horizontalPadding;
    const QRect activate = activateRect(row, index);
    if (!activate.isNull()) {
        const QRect remove = deleteRect(row, index);
        QStyleOptionButton button;
        // Fills in rectangle, state and font metrics from the whole list widget, so the button's
        // own values have to be set after it.
        button.initFrom(option.widget);
        button.rect = activate;
        button.text = activateText();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (m_pressedRow == index.row() && !m_pressedDelete)
            button.state = QStyle::State_Enabled | QStyle::State_Sunken;
        // The option says that the mouse is over the row, not where in it. The cursor position
        // decides whether the button itself is highlighted.
        if ((option.state & QStyle::State_MouseOver) && option.widget &&
            activate.contains(option.widget->mapFromGlobal(QCursor::pos())))
            button.state |= QStyle::State_MouseOver;
        painter->setFont(Theme::font(Theme::TextStyle::callout));
        button.fontMetrics = QFontMetrics(painter->font());
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);

        if (m_pressedRow == index.row() && m_pressedDelete)
            painter->fillRect(remove, Theme::color(Theme::Color::primary, 0.12));
        const int side = 16;
        const QPixmap trash =
            Symbols::pixmap(QStringLiteral("trash"), Theme::color(Theme::Color::red), side,
                            painter->device()->devicePixelRatioF());
        painter->drawPixmap(remove.left() + (remove.width() - side) / 2,
                            remove.top() + (remove.height() - side) / 2, trash);
        right = activate.left() - spacing;
    }

    const int left = row.left() + horizontalPadding;
    int top = row.top() + verticalPadding;
    // In a row too narrow for its buttons the difference would be negative; zero leaves the texts
    // no room.
    const int width = std::max(0, right - left);

    // Names and values come from gcloud's files: drawn inert.
    const QFont nameFont = Theme::font(Theme::TextStyle::body, Theme::Weight::medium);
    const QFontMetrics nameMetrics(nameFont);
    const int nameHeight = nameLineHeight();
    int nameWidth = width;
    QSize badge;
    if (active) {
        badge = StatusBadge::sizeFor(activeText(), false);
        // The badge and a gap of 6 are set aside before the name is shortened: with a width of 200
        // and a badge of 40, the name gets at most 154, and the badge still fits.
        nameWidth = std::max(0, width - badge.width() - 6);
    }
    const QString name = nameMetrics.elidedText(
        InertText::oneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, nameWidth);
    painter->setFont(nameFont);
    painter->setPen(Theme::color(Theme::Color::primary));
    painter->drawText(QRect(left, top, nameWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      name);
    if (active) {
        // Placed after the name as drawn, not after the width set aside for it, so a short name
        // has its badge right beside it.
        const QRect badgeRect(left + nameMetrics.horizontalAdvance(name) + 6,
                              top + (nameHeight - badge.height()) / 2, badge.width(),
                              badge.height());
        StatusBadge::paint(*painter, badgeRect, activeText(), Theme::color(Theme::Color::green),
                           std::nullopt);
    }
    top += nameHeight;

    const QFont captionFont = Theme::font(Theme::TextStyle::caption);
    const QFontMetrics caption(captionFont);
    painter->setFont(captionFont);
    painter->setPen(Theme::color(Theme::Color::secondary));
    for (const QString &line : propertyLines(index)) {
        // Gap and line height together are the step sizeHint counts for a property line.
        top += lineSpacing;
        painter->drawText(QRect(left, top, width, caption.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          caption.elidedText(InertText::oneLine(line), Qt::ElideRight, width));
        top += caption.height();
    }
    painter->restore();
}
