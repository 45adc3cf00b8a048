#pragma once

#include <QPushButton>

// The filled, accent-coloured button of a view's main action ("Create",
// "Run ADC Login"); it is also the default button of its window.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);
};
