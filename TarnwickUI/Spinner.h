/*
 * A square widget with its side fixed at construction, whose timer advances a step counter that
 * the painting code reads.
 */
#pragma once

#include <QBasicTimer>
#include <QWidget>

// A small indeterminate progress spinner. It animates only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 14, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    static constexpr int spokes = 8;
    int m_size;
    // Stays within 0 to spokes - 1 and is not reset on hiding, so the animation resumes where it
    // stopped.
    int m_step = 0;
    QBasicTimer m_timer;
};
