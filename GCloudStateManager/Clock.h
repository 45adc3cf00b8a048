#pragma once

#include <QDateTime>

// The time source of the project cache, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The wall clock.
    static const Clock &system();
};
