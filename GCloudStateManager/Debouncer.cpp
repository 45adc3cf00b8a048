#include "GCloudStateManager/Debouncer.h"

#include <algorithm>

using std::chrono::nanoseconds;

Debouncer::Debouncer(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent), m_interval(std::max(interval, std::chrono::milliseconds::zero()))
{
    m_trailing.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would break the minimum spacing.
    m_trailing.setTimerType(Qt::PreciseTimer);
    connect(&m_trailing, &QTimer::timeout, this, &Debouncer::fireHeldBack);
}

bool Debouncer::shouldFire()
{
    if (m_sinceLastFire.isValid() && nanoseconds(m_sinceLastFire.nsecsElapsed()) < m_interval)
        return false;
    m_sinceLastFire.start();
    return true;
}

void Debouncer::submit()
{
    if (shouldFire()) {
        // This notification also covers anything held back so far.
        m_trailing.stop();
        emit fired();
        return;
    }
    if (!m_trailing.isActive()) {
        const nanoseconds remaining = m_interval - nanoseconds(m_sinceLastFire.nsecsElapsed());
        // Rounded up, so that the held-back notification keeps the full spacing.
        m_trailing.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
    }
}

void Debouncer::reset()
{
    m_trailing.stop();
    m_sinceLastFire.invalidate();
}

void Debouncer::fireHeldBack()
{
    m_sinceLastFire.start();
    emit fired();
}

#include "moc_Debouncer.cpp"
