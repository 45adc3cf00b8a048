#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;
struct ContextRule;

// A small capsule label tinted with one colour: the green "active" mark and
// the "configured" mark of the ADC section; or filled with the colour, as a
// context rule's label is, which must stand out on a card of its own tint.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const QString &text, const QColor &color,
                const std::optional<QString> &icon = std::nullopt, QWidget *parent = nullptr);
    // A context rule's label, filled with the rule's colour.
    static StatusBadge *forRule(const ContextRule &rule, QWidget *parent);

    const QString &text() const { return m_text; }
    const QColor &color() const { return m_color; }
    const std::optional<QString> &icon() const { return m_icon; }
    // A capsule filled with the colour, the text in `text` on it.
    void setFilled(const QColor &text);
    const std::optional<QColor> &filledText() const { return m_filledText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Shared with the list delegates, which draw the same badge without a widget.
    static QSize sizeFor(const QString &text, bool withIcon);
    static void paint(QPainter &painter, const QRect &rect, const QString &text,
                      const QColor &color, const std::optional<QString> &icon,
                      const std::optional<QColor> &filledText = std::nullopt);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    std::optional<QString> m_icon;
    std::optional<QColor> m_filledText;
};
