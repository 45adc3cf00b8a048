#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Repeats a step until it succeeds, every 25 ms for up to a second: a
// compositor maps a window a little after the client shows it, and only then
// can its IPC find and move the window. Used by the placements that go
// through a compositor's socket (sway, Hyprland).
class MappingRetry : public QObject {
    Q_OBJECT
public:
    // The step answers whether it is done.
    MappingRetry(std::function<bool()> step, QObject *parent = nullptr);

    // Tries at once, then again until the step is done or the second is up.
    void start();
    void stop();

signals:
    // The second is up and the step never succeeded.
    void gaveUp();

private:
    static constexpr int intervalMs = 25;
    static constexpr int maxAttempts = 40;

    std::function<bool()> m_step;
    int m_attempts = 0;
    QTimer m_timer;
};
