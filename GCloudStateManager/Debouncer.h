#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// The watcher's rate limit. The first change after a quiet interval passes at
// once; later ones within the interval are held back, and one notification at
// the end of the interval stands for all of them, so the last change is never
// lost. At most one notification per interval either way. The timer runs only
// while something is held back: a quiet directory costs nothing.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(std::chrono::milliseconds interval, QObject *parent = nullptr);

    // A batch of changes arrived.
    void submit();
    // Forgets the last notification and drops one that is held back.
    void reset();

    // True, and counted as a notification, when the last one is at least the
    // interval old (exactly the interval passes too).
    bool shouldFire();

signals:
    void fired();

private:
    void fireHeldBack();

    std::chrono::nanoseconds m_interval;
    QElapsedTimer m_sinceLastFire; // invalid before the first notification
    QTimer m_trailing;
};
