#pragma once
// A save wait notice (db::SaveWaitNotice) for tests: records what it is told, from any
// thread, and since when the wait under way is told.

#include "shared/db/LockedSave.h"

#include <QStringList>

#include <chrono>
#include <mutex>

namespace att::test {

class RecordingSaveWaitNotice : public db::SaveWaitNotice {
public:
    void waitBegins(int upToSeconds) override
    {
        std::lock_guard lock(mutex_);
        told_ << QStringLiteral("waits up to %1 s").arg(upToSeconds);
        waiting_ = true;
        began_ = std::chrono::steady_clock::now();
    }
    void stillWaiting() override
    {
        std::lock_guard lock(mutex_);
        if (!waiting_)
            told_ << QStringLiteral("still waiting, outside a wait");
        ++stillWaiting_;
    }
    void waitEnded() override
    {
        std::lock_guard lock(mutex_);
        if (!waiting_)
            told_ << QStringLiteral("wait over, outside a wait");
        else
            told_ << QStringLiteral("wait over");
        waiting_ = false;
    }
    // What it was told since the last clear(): "waits up to N s", "wait over".
    QStringList told()
    {
        std::lock_guard lock(mutex_);
        return told_;
    }
    int stillWaitingCount()
    {
        std::lock_guard lock(mutex_);
        return stillWaiting_;
    }
    bool waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    // Whether a wait under way was told at least `d` ago.
    bool toldWaitingFor(std::chrono::milliseconds d)
    {
        std::lock_guard lock(mutex_);
        return waiting_ && std::chrono::steady_clock::now() - began_ >= d;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        told_.clear();
        stillWaiting_ = 0;
    }

private:
    std::mutex mutex_;
    QStringList told_;
    int stillWaiting_ = 0;
    bool waiting_ = false;
    std::chrono::steady_clock::time_point began_;
};

}  // namespace att::test
