#pragma once
// Runs one scanner capture (ScannerSdk::enroll) on a worker thread so that the window
// thread keeps its event loop, and hands what happens back to the window thread.
//
// Use (the enrolment program's windows, the time clock's identification):
//   CaptureRunner runner(scanner);           // on the window thread
//   scanner.initialize(); ...; runner.attach();   // the runner's callback on the scanner
//   runner.setFrameSink(...);                 // optional: frames, on the capture thread
//   connect(&runner, &CaptureRunner::fingerSignal, ...);
//   connect(&runner, &CaptureRunner::finished, ...);
//   runner.start(kPurposeEnroll);
//   ...
//   runner.stop();                            // cancel, then wait for the thread
//
// Signals are emitted on the thread the runner lives in (the window thread), queued from
// the capture thread; no widget is touched from the capture thread by the runner itself.
// The frame sink is the exception: it is called on the capture thread with the callback's
// pixels (valid only during the call), for a view that draws from any thread.
//
// A finger signal is emitted only when it differs from the last one seen (see
// setLastSignal). After stop() (or a new start) nothing of the earlier capture is emitted
// any more. Destroying the runner stops it and removes its callback from the scanner.

#include "platform/ScannerSdk.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace att::scanner {

class CaptureRunner : public QObject {
    Q_OBJECT
public:
    using FrameSink = std::function<void(const uchar* pixels, int width, int height)>;

    explicit CaptureRunner(platform::ScannerSdk& sdk, QObject* parent = nullptr);
    ~CaptureRunner() override;

    // Installs the runner's callback on the scanner (after initialize()); returns the
    // scanner's result code.
    int attach();
    void setFrameSink(FrameSink sink);

    // Starts a capture for `purpose` (platform::kPurposeEnroll or kPurposeMatch); false
    // when one is still running.
    bool start(int purpose);
    // Cancels the capture under way and waits until its thread has ended. Safe to call
    // when nothing runs.
    void stop();
    bool running() const;

    // The last finger signal seen (0 at first); a signal equal to it is not emitted.
    int lastSignal() const { return lastSignal_; }
    void setLastSignal(int signal) { lastSignal_ = signal; }

signals:
    // platform::kSignalPutFinger or kSignalTakeOff, when it differs from the last signal.
    void fingerSignal(int signal);
    // The capture's result code and, on success, the template.
    void finished(int code, const QByteArray& templ);

private:
    void onEvent(const platform::ScannerEvent& event);
    void join();

    platform::ScannerSdk& sdk_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable doneChanged_;
    bool done_ = true;
    std::atomic<quint64> generation_{0};
    std::mutex sinkMutex_;
    FrameSink sink_;
    bool attached_ = false;
    int lastSignal_ = 0;
};

}  // namespace att::scanner
