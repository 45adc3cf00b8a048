#include "GCloudStateManager/Debouncer.h"

#include <cmath>

Debouncer::Debouncer(double intervalSeconds, QObject *parent)
    : QObject(parent), m_intervalNs(std::llround(std::max(intervalSeconds, 0.0) * 1e9))
{
    m_trailing.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would break the minimum spacing.
    m_trailing.setTimerType(Qt::PreciseTimer);
    connect(&m_trailing, &QTimer::timeout, this, &Debouncer::fireHeldBack);
}

bool Debouncer::shouldFire()
{
    if (m_sinceLastFire.isValid() && m_sinceLastFire.nsecsElapsed() < m_intervalNs)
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
        const qint64 remainingNs = m_intervalNs - m_sinceLastFire.nsecsElapsed();
        // Rounded up, so that the held-back notification keeps the full spacing.
        m_trailing.start(int((remainingNs + 999'999) / 1'000'000));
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
