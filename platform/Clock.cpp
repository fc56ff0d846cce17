/*
 * Holds the installed clock in an atomic pointer and falls back to a static system clock while it
 * is null; the test clock guards its time with a mutex.
 */
#include "platform/Clock.h"

#include <atomic>

namespace att::platform {

namespace {
SystemClock systemClock;
std::atomic<Clock*> installed{nullptr};
}  // namespace

QDateTime TestClock::now() const
{
    QMutexLocker lock(&mutex_);
    return now_;
}

void TestClock::set(const QDateTime& time)
{
    QMutexLocker lock(&mutex_);
    now_ = time;
}

void TestClock::advanceSecs(qint64 secs) { advanceMSecs(secs * 1000); }

void TestClock::advanceMSecs(qint64 msecs)
{
    QMutexLocker lock(&mutex_);
    now_ = now_.addMSecs(msecs);
}

Clock& currentClock()
{
    Clock* c = installed.load();
    return c ? *c : systemClock;
}

// exchange swaps atomically, so the caller gets back exactly the clock that was installed before.
Clock* setCurrentClock(Clock* clock) { return installed.exchange(clock); }

QDateTime now() { return currentClock().now(); }

}  // namespace att::platform
