#pragma once

#include "GCloudStateManager/Clock.h"

#include <chrono>

// A clock that moves only when the test moves it. Its waits (the periodic
// refresh) last as long as on the wall clock, or a minute lasts
// setMinuteLength().
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(start))
    {
    }

    QDateTime now() const override { return m_now; }
    void advance(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }
    void set(const QDateTime &now) { m_now = now; }

    std::chrono::milliseconds lengthOfWait(std::chrono::milliseconds length) const override
    {
        return length * m_minuteLength.count() /
               std::chrono::milliseconds(std::chrono::minutes(1)).count();
    }
    void setMinuteLength(std::chrono::milliseconds length) { m_minuteLength = length; }

private:
    QDateTime m_now;
    std::chrono::milliseconds m_minuteLength = std::chrono::minutes(1);
};
