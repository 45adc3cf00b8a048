/*
 * Shows a row of checkable buttons on one rounded track and reports which of them is checked. The
 * button group holds the selection, and a button's id in it is its position in m_segments. A
 * press, an arrow key and setCurrentIndex() therefore all end as a toggle in the group, which the
 * constructor's connection turns into currentIndexChanged. The control paints the track, and the
 * segments paint their own fill and label over it.
 */
#include "TarnwickUI/SegmentedControl.h"

#include "TarnwickUI/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 5;

// One segment: its label, on a raised fill while it is the selected one.
class Segment : public QAbstractButton {
public:
    Segment(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        // A screen reader says "radio button, checked"; as for radio buttons,
        // Tab stops at the checked segment and the arrows move between them.
        setAutoExclusive(true);
        // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse()
        // branch of paintEvent() needs.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        setFont(Theme::font(Theme::TextStyle::callout));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // A label 40 pixels wide asks for 56: 8 on either side.
        return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a rim of the track visible around the fill; the radius is one less than
        // the track's to follow its curve.
        const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(area, cornerRadius - 1, cornerRadius - 1);
            painter.fillPath(shape, Theme::color(Theme::Color::primary, 0.22));
        } else if (underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(area, cornerRadius - 1, cornerRadius - 1);
            painter.fillPath(shape, Theme::color(Theme::Color::primary, 0.07));
        }
        if (hasFocus()) {
            painter.setPen(QPen(Theme::color(Theme::Color::accent), 1));
            painter.drawRoundedRect(area, cornerRadius - 1, cornerRadius - 1);
        }
        // An enabled segment uses the Active colours even in a window that is not active, so its
        // label does not change with the window's focus.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedControl::SegmentedControl(const QString &label, const QStringList &segments,
                                   QWidget *parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (const QString &text : segments) {
        auto *segment = new Segment(text, this);
        m_group->addButton(segment, int(m_segments.size()));
        m_segments.append(segment);
        layout->addWidget(segment);
    }
    // Done before the connection below, so construction emits no currentIndexChanged. With no
    // segments nothing is checked and currentIndex() is -1.
    if (!m_segments.isEmpty())
        m_segments.first()->setChecked(true);
    // Going from segment 0 to 2 toggles both ids; only the one that became checked is passed on,
    // so one change gives one signal.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit currentIndexChanged(id);
    });
}

int SegmentedControl::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index out of range gives null here and leaves the selection as it is.
    if (QAbstractButton *button = segment(index))
        button->setChecked(true);
}

QAbstractButton *SegmentedControl::segment(int index) const
{
    return m_segments.value(index, nullptr);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, Theme::color(Theme::Color::quaternaryFill));
}
