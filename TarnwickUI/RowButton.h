#pragma once

#include <QAbstractButton>

class QHBoxLayout;

// A whole row that acts as one borderless button: its content is laid out in
// contentLayout(), the padded rectangle is the click target, and the row is
// tinted with the accent colour while highlighted (the active item).
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(const QString &accessibleText, QWidget *parent = nullptr);

    QHBoxLayout *contentLayout() const { return m_layout; }

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    bool m_highlighted = false;
};
