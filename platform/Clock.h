#pragma once
// "Now" for the whole suite. Code asks now(); tests install a TestClock.

#include "platform/InstallScope.h"

#include <QDateTime>
#include <QMutex>

namespace att::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time.
    virtual QDateTime now() const = 0;
};

// The computer's clock.
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until a test sets or advances it. Safe to read from any thread.
class TestClock : public Clock {
public:
    explicit TestClock(const QDateTime& start) : now_(start) {}
    QDateTime now() const override;
    void set(const QDateTime& time);
    void advanceSecs(qint64 secs);
    void advanceMSecs(qint64 msecs);

private:
    mutable QMutex mutex_;
    QDateTime now_;
};

// The program-wide clock; the system clock until another is installed.
Clock& currentClock();
// Installs `clock` (nullptr: back to the system clock) and returns the one it replaces
// (nullptr for the system clock).
// The caller keeps ownership and must keep it alive while installed.
Clock* setCurrentClock(Clock* clock);
// currentClock().now()
QDateTime now();

// Installs a clock for the lifetime of this object: `ClockScope scope(myTestClock);`
using ClockScope = InstallScope<Clock, &setCurrentClock>;

}  // namespace att::platform
