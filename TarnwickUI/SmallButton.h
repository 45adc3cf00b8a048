#pragma once

#include <QPushButton>

// A small bordered push button ("Retry", "Clear", "ADC Login", "Go"): as wide
// as its text in the callout style, not the style's wide minimum.
class SmallButton : public QPushButton {
    Q_OBJECT
public:
    explicit SmallButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
