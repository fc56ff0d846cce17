/*
 * Runs one `sdk_.enroll` call on a `std::thread` and carries the scanner callback's events back.
 * Frames go straight to the sink on the capture thread, under `sinkMutex_`. Finger signals and the
 * final result are queued to the runner's own thread. Each capture gets a new `generation_`
 * number, and every queued call compares it first, so anything from a capture that was stopped or
 * replaced is dropped. `done_`, guarded by `mutex_` and announced through `doneChanged_`, tells
 * whether the worker has ended; `start` and `stop` rely on it.
 */
#include "shared/scanner/CaptureRunner.h"

#include <QMetaObject>

#include <chrono>

namespace att::scanner {

CaptureRunner::CaptureRunner(platform::ScannerSdk& sdk, QObject* parent) : QObject(parent), sdk_(sdk) {}

CaptureRunner::~CaptureRunner()
{
    // Stopping first ends the worker before the callback is cleared; an empty callback replaces
    // the runner's only when `attach()` installed it.
    stop();
    if (attached_)
        sdk_.setCallback({});
}

int CaptureRunner::attach()
{
    attached_ = true;
    return sdk_.setCallback([this](const platform::ScannerEvent& event) { onEvent(event); });
}

void CaptureRunner::setFrameSink(FrameSink sink)
{
    std::lock_guard lock(sinkMutex_);
    sink_ = std::move(sink);
}

void CaptureRunner::onEvent(const platform::ScannerEvent& event)
{
    // A frame reaches the sink only with the frame bit set, non-null pixels and a positive size;
    // holding the lock keeps `setFrameSink` from swapping the sink during the call.
    if ((event.mask & platform::kEventFrame) && event.pixels && event.width > 0 && event.height > 0) {
        std::lock_guard lock(sinkMutex_);
        if (sink_)
            sink_(event.pixels, event.width, event.height);
    }
    if (event.mask & platform::kEventSignal) {
        // The generation is read when the event arrives. Both this check and the duplicate check
        // against `lastSignal_` run later, on the window thread.
        const quint64 gen = generation_.load();
        const int signal = event.signal;
        QMetaObject::invokeMethod(
            this,
            [this, gen, signal] {
                if (gen != generation_.load() || signal == lastSignal_)
                    return;
                lastSignal_ = signal;
                emit fingerSignal(signal);
            },
            Qt::QueuedConnection);
    }
}

bool CaptureRunner::running() const
{
    std::lock_guard lock(mutex_);
    return !done_;
}

bool CaptureRunner::start(int purpose)
{
    if (running())
        return false;
    // A finished worker may not be joined yet, and assigning to a joinable `std::thread`
    // terminates the program.
    join();
    {
        std::lock_guard lock(mutex_);
        done_ = false;
    }
    const quint64 gen = ++generation_;
    thread_ = std::thread([this, purpose, gen] {
        QByteArray templ;
        const int code = sdk_.enroll(0, purpose, templ);
        QMetaObject::invokeMethod(
            this,
            [this, gen, code, templ] {
                if (gen != generation_.load())
                    return;
                join();  // the thread is at its end: a handler may start the next capture
                emit finished(code, templ);
            },
            Qt::QueuedConnection);
        // `done_` is set only after the result is posted; the queued `join()` waits for this
        // point, so `running()` is already false when `finished` is emitted.
        std::lock_guard lock(mutex_);
        done_ = true;
        doneChanged_.notify_all();
    });
    return true;
}

void CaptureRunner::stop()
{
    ++generation_;  // whatever the capture still reports is dropped
    std::unique_lock lock(mutex_);
    // `cancel()` is called without the lock, so the worker can take the lock to set `done_`.
    while (!done_) {
        lock.unlock();
        sdk_.cancel();
        lock.lock();
        // The capture may not have reached its wait yet: cancel again until it ends.
        doneChanged_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; });
    }
    lock.unlock();
    join();
}

void CaptureRunner::join()
{
    if (thread_.joinable())
        thread_.join();
}

}  // namespace att::scanner
