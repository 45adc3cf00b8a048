#pragma once

#include <QPushButton>

// The filled, accent-coloured button of a view's main action ("Create",
// "Run ADC Login"); it is also the default button of its window. It draws
// itself: Fusion lightens a button's fill towards its edges and when hovered,
// which left white text at under 3:1 on it.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
