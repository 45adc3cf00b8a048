#pragma once

#include <QDateTime>

#include <chrono>

// The time source of the project cache and of the periodic refresh,
// replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // How long a wait of the given length lasts: as long on the wall clock;
    // tests make theirs short.
    virtual std::chrono::milliseconds lengthOfWait(std::chrono::milliseconds length) const
    {
        return length;
    }

    // The wall clock.
    static const Clock &system();
};
