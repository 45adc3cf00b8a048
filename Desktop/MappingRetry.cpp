/*
 * Drives the step from a single-shot timer that is armed again only after a failed try.
 */
#include "Desktop/MappingRetry.h"

MappingRetry::MappingRetry(std::function<bool()> step, QObject *parent)
    : QObject(parent), m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_step())
            return;
        // The 40th failure, 39 intervals or about 975 ms after the first, emits gaveUp.
        if (++m_attempts < maxAttempts)
            m_timer.start(intervalMs);
        else
            emit gaveUp();
    });
}

void MappingRetry::start()
{
    m_attempts = 0;
    m_timer.start(0); // the first try at once, the others intervalMs apart
}

void MappingRetry::stop()
{
    m_timer.stop();
}
