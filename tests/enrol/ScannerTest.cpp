// The simulated scanner, the result texts and the capture runner.

#include "platform/SimulatedScanner.h"
#include "shared/scanner/CaptureRunner.h"
#include "shared/scanner/ScannerTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <future>
#include <mutex>
#include <set>
#include <thread>

using namespace att::platform;
using att::scanner::CaptureRunner;

namespace {

// A scanner started as the programs start it.
struct StartedScanner {
    // The scanner this fixture owns. The constructor runs initialize, then sets the frame source
    // and then the sample count, in that order. Each step is only EXPECTed to return kScannerOk,
    // so a failed step shows up as a test failure and the constructor still finishes.
    SimulatedScanner sdk;
    // samples sets kParamSamples, the number of presentations one enrolment capture consumes; the
    // tests here use 4, 2 and 1.
    StartedScanner(int samples = 4)
    {
        EXPECT_EQ(sdk.initialize(), kScannerOk);
        EXPECT_EQ(sdk.setParam(kParamFrameSource, 1), kScannerOk);
        EXPECT_EQ(sdk.setParam(kParamSamples, samples), kScannerOk);
    }
};

// An n-byte array of zero bytes, used as template candidates or bases that must match nothing.
QByteArray zeros(int n) { return QByteArray(n, '\0'); }

}  // namespace

// identify against a base template reports one match only for a byte-identical candidate.
// templateFor gives stable, distinct templates that fit in kMaxTemplateBytes for fingers 1 to 300.
TEST(SimulatedScanner, TemplatesMatchOnlyTheSameWellFormedFinger)
{
    SimulatedScanner sdk;
    // templateFor is deterministic: the same finger number gives equal bytes, which lets the
    // expected match be built independently of the base.
    const QByteArray seven = SimulatedScanner::templateFor(7);
    ASSERT_EQ(seven, SimulatedScanner::templateFor(7));
    ASSERT_LE(seven.size(), kMaxTemplateBytes);
    ASSERT_EQ(sdk.setBaseTemplate(seven), kScannerOk);

    QByteArray altered = seven;
    // Flips the lowest bit of the last byte, so the candidate keeps its length and differs from
    // the base by exactly one bit.
    altered[altered.size() - 1] = char(altered.back() ^ 0x01);
    const struct {
        const char* what;
        QByteArray candidate;
        int matches;
    } cases[] = {
        {"same finger", SimulatedScanner::templateFor(7), 1},
        {"other finger", SimulatedScanner::templateFor(8), 0},
        {"zeros of the same length", zeros(int(seven.size())), 0},
        {"zeros, no length", QByteArray(), 0},
        {"cut short", seven.left(seven.size() - 1), 0},
        {"one bit changed", altered, 0},
        {"longest zeroed row", zeros(kMaxTemplateBytes), 0},
    };
    // matches starts at -1 so a call that never wrote it fails the count check. The case name is
    // streamed into each failure message.
    for (const auto& c : cases) {
        int matches = -1;
        EXPECT_EQ(sdk.identify(c.candidate, matches), kScannerOk) << c.what;
        EXPECT_EQ(matches, c.matches) << c.what;
    }
    // Every finger number gives a different template of a length the store can hold.
    std::set<QByteArray> seen;
    // For each of 300 fingers, fingerOf must give back the number templateFor was given. A set
    // size of 300 then shows no two fingers share bytes.
    for (int f = 1; f <= 300; ++f) {
        const QByteArray t = SimulatedScanner::templateFor(f);
        EXPECT_LE(t.size(), kMaxTemplateBytes);
        EXPECT_EQ(SimulatedScanner::fingerOf(t), f);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 300u);
}

// Without a base, identify returns kInvalidArgument, and an empty base is refused the same way. An
// all-zero base is accepted, but it matches nothing, not even an equal all-zero candidate.
TEST(SimulatedScanner, ZeroBaseMatchesNothingAndEmptyBaseIsRefused)
{
    SimulatedScanner sdk;
    int matches = -1;
    EXPECT_EQ(sdk.identify(SimulatedScanner::templateFor(1), matches), kInvalidArgument);  // no base yet
    EXPECT_EQ(sdk.setBaseTemplate(QByteArray()), kInvalidArgument);
    ASSERT_EQ(sdk.setBaseTemplate(zeros(500)), kScannerOk);
    EXPECT_EQ(sdk.identify(zeros(500), matches), kScannerOk);
    EXPECT_EQ(matches, 0);
}

// Enrols 4 samples on a separate thread and records every callback. Each sample must emit signal
// 1, three frames (recorded as 0), then signal 2, and every callback must run on the enrolling
// thread.
TEST(SimulatedScanner, EnrolmentTakesOneSamplePerPresentationWithSignalsAndFramesOnItsThread)
{
    StartedScanner s(4);
    std::mutex m;
    std::vector<int> events;  // signal numbers; 0 for a frame
    std::set<std::thread::id> threads;
    // The callback runs on the capturing thread, so the mutex guards events and threads; threads
    // collects each distinct thread id the callback ran on.
    s.sdk.setCallback([&](const ScannerEvent& e) {
        std::lock_guard lock(m);
        threads.insert(std::this_thread::get_id());
        if (e.mask & kEventFrame) {
            EXPECT_EQ(e.width, SimulatedScanner::kFrameWidth);
            EXPECT_EQ(e.height, SimulatedScanner::kFrameHeight);
            EXPECT_NE(e.pixels, nullptr);
            events.push_back(0);
        }
        if (e.mask & kEventSignal)
            events.push_back(e.signal);
    });
    // Presentations are queued before the capture starts, so enroll consumes them and returns
    // without blocking.
    for (int i = 0; i < 4; ++i)
        s.sdk.present(7);

    std::thread::id worker;
    QByteArray templ;
    int code = -1;
    // enroll runs on its own thread so its id can be compared with the callback's: threads must
    // hold exactly that one id.
    std::thread t([&] {
        worker = std::this_thread::get_id();
        code = s.sdk.enroll(0, kPurposeEnroll, templ);
    });
    // join makes the thread's writes to worker, code and templ visible to the checks below.
    t.join();
    EXPECT_EQ(code, kScannerOk);
    EXPECT_EQ(templ, SimulatedScanner::templateFor(7));
    EXPECT_EQ(s.sdk.pendingPresentations(), 0);
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(*threads.begin(), worker);
    // One sample's events: signal 1, three frames, signal 2. expected repeats this four times, 20
    // entries in all.
    const std::vector<int> oneSample = {1, 0, 0, 0, 2};
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), oneSample.begin(), oneSample.end());
    EXPECT_EQ(events, expected);

    // A capture for matching takes one presentation.
    s.sdk.present(3);
    // With fingers 3 and 9 queued, a kPurposeMatch capture takes only the first and leaves one
    // presentation pending.
    s.sdk.present(9);
    ASSERT_EQ(s.sdk.enroll(0, kPurposeMatch, templ), kScannerOk);
    EXPECT_EQ(templ, SimulatedScanner::templateFor(3));
    EXPECT_EQ(s.sdk.pendingPresentations(), 1);
}

// Each case scripts the queue or connection of a freshly started 2-sample scanner. It then checks
// the returned code, and that a failed capture left the output template as it was.
TEST(SimulatedScanner, FailedCaptures)
{
    const struct {
        const char* what;
        std::function<void(SimulatedScanner&)> script;
        int purpose;
        int code;
    } cases[] = {
        {"unreadable second sample", [](SimulatedScanner& s) { s.present(4); s.presentError(kUnableToCapture); },
         kPurposeEnroll, kUnableToCapture},
        {"device failure at once", [](SimulatedScanner& s) { s.presentError(kDeviceFailure); }, kPurposeMatch,
         kDeviceFailure},
        {"samples of two fingers", [](SimulatedScanner& s) { s.present(4); s.present(5); }, kPurposeEnroll,
         kSampleNotForPurpose},
        {"unknown purpose", [](SimulatedScanner& s) { s.present(4); }, 1, kInvalidArgument},
        {"unplugged", [](SimulatedScanner& s) { s.setConnected(false); }, kPurposeMatch, kDeviceNotConnected},
    };
    // A new StartedScanner per case keeps queued presentations and connection state from carrying
    // over into the next case.
    for (const auto& c : cases) {
        StartedScanner s(2);
        c.script(s.sdk);
        // Prefilled so that a failed capture writing to its output would be caught by the check
        // below.
        QByteArray templ = "untouched";
        EXPECT_EQ(s.sdk.enroll(0, c.purpose, templ), c.code) << c.what;
        EXPECT_EQ(templ, QByteArray("untouched")) << c.what;
    }

    // Before initialize, enroll returns kInvalidArgument; after initialize but with no frame
    // source set, it returns kFrameSourceNotSet. StartedScanner's set-up order is therefore needed
    // before any capture.
    SimulatedScanner notStarted;
    QByteArray templ;
    EXPECT_EQ(notStarted.enroll(0, kPurposeMatch, templ), kInvalidArgument);
    ASSERT_EQ(notStarted.initialize(), kScannerOk);
    EXPECT_EQ(notStarted.enroll(0, kPurposeMatch, templ), kFrameSourceNotSet);
}

// A capture with nothing presented blocks until cancel is called from another thread, and then
// returns kCanceled. A cancel issued while idle must not affect the next capture.
TEST(SimulatedScanner, CancelEndsABlockedCaptureFromAnotherThread)
{
    StartedScanner s(4);
    // Issued with no capture under way; the timeout check below shows it was not kept for the
    // async enroll.
    s.sdk.cancel();  // nothing under way: the next capture is not affected
    auto result = std::async(std::launch::async, [&] {
        QByteArray templ;
        return s.sdk.enroll(0, kPurposeEnroll, templ);
    });
    // Waits up to 30 s until the worker is inside enroll waiting for a presentation, so the cancel
    // below hits a capture that is under way.
    ASSERT_TRUE(s.sdk.waitUntilWaiting(30000));
    // Still not finished after 50 ms shows the capture really blocks.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);  // it blocks
    s.sdk.cancel();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), kCanceled);

    // The scanner captures again afterwards.
    s.sdk.present(2);
    // After a cancel the scanner captures normally again: one queued finger and a match capture
    // give kScannerOk.
    QByteArray templ;
    EXPECT_EQ(s.sdk.enroll(0, kPurposeMatch, templ), kScannerOk);
}

// While disconnected, initialize fails with kDeviceNotConnected and leaves the scanner
// uninitialized. Diode calls are recorded in order with both arguments, and terminate is counted.
// ScannerScope makes a scanner the currentScanner only for its own lifetime.
TEST(SimulatedScanner, UnpluggedLightsAndTheDefaultScanner)
{
    SimulatedScanner sdk;
    sdk.setConnected(false);
    EXPECT_EQ(sdk.initialize(), kDeviceNotConnected);
    EXPECT_FALSE(sdk.initialized());
    sdk.setConnected(true);
    EXPECT_EQ(sdk.initialize(), kScannerOk);
    EXPECT_EQ(sdk.setDiodesStatus(1, 1), kScannerOk);
    EXPECT_EQ(sdk.setDiodesStatus(130, 0), kScannerOk);
    EXPECT_EQ(sdk.setDiodesStatus(0, 130), kScannerOk);
    EXPECT_EQ(sdk.diodeCalls(), (QList<QPair<int, int>>{{1, 1}, {130, 0}, {0, 130}}));
    EXPECT_EQ(sdk.terminate(), kScannerOk);
    EXPECT_EQ(sdk.terminateCount(), 1);

    // Nothing installed: no scanner is attached.
    EXPECT_EQ(currentScanner().initialize(), kDeviceNotConnected);
    {
        // While scope lives, currentScanner returns sdk; once the block closes it returns a
        // different object again.
        ScannerScope scope(sdk);
        EXPECT_EQ(&currentScanner(), &sdk);
    }
    EXPECT_NE(&currentScanner(), &sdk);
}

// Codes 0 and 2 to 9 have SDK texts, and 201 to 204 have device texts titled "Device return code".
// Any other code, including 1, 200 and -1, gives "Unknown error" with the title "SDK return code".
TEST(ScannerTexts, CodesTitlesAndSecurityValues)
{
    using att::scanner::GetVuqErrorText;
    using att::scanner::ScannerProgram;
    const struct {
        int code;
        const char* text;
        const char* title;
    } cases[] = {
        {0, "No errors", "SDK return code"},
        {2, "No memory", "SDK return code"},
        {3, "Invalid argument function call", "SDK return code"},
        {4, "Repetition use some object (service)", "SDK return code"},
        {5, "Sample is not correspond purpose", "SDK return code"},
        {6, "Internal SDK error", "SDK return code"},
        {7, "Unable to capture", "SDK return code"},
        {8, "Operation canceled by User", "SDK return code"},
        {9, "Number of retries is overflow", "SDK return code"},
        {1, "Unknown error", "SDK return code"},
        {200, "Unknown error", "SDK return code"},
        {201, "Frame source not set", "Device return code"},
        {202, "Device not connected", "Device return code"},
        {203, "Device failure", "Device return code"},
        {204, "Empty frame was returned", "Device return code"},
        {-1, "Unknown error", "SDK return code"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetVuqErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(att::scanner::vuqErrorTitle(c.code), QString::fromUtf8(c.title)) << c.code;
    }
    // For ScannerProgram::Clock, code 202 has its own wording, while 203 keeps the default text.
    EXPECT_EQ(GetVuqErrorText(202, ScannerProgram::Clock), "Device is not connect");
    EXPECT_EQ(GetVuqErrorText(203, ScannerProgram::Clock), "Device failure");

    // Levels 0 to 3 give falling values; level 4 and level -1 both give 1.
    const std::pair<int, qint64> levels[] = {{0, 800000}, {1, 220000}, {2, 110000}, {3, 50000}, {4, 1}, {-1, 1}};
    for (auto [level, value] : levels)
        EXPECT_EQ(att::scanner::clockSecurityValue(level), value) << level;
}

// The capture runner, driven from the test's (window) thread.
class Runner : public ::testing::Test {
protected:
    // The runner is built on the fixture's scanner, and attach must succeed before any start.
    Runner() : runner(s.sdk) { EXPECT_EQ(runner.attach(), kScannerOk); }
    // Declared before runner, so the scanner is constructed before the runner receives it and
    // destroyed after the runner.
    StartedScanner s{4};
    CaptureRunner runner;
};

// start runs the capture off the window thread. fingerSignal and finished arrive on the
// application's main thread, frames reach the frame sink on the worker thread, and a second start
// while one runs is refused.
TEST_F(Runner, HandsSignalsAndTheResultToTheWindowThreadWhileTheLoopRuns)
{
    QSignalSpy finished(&runner, &CaptureRunner::finished);
    std::vector<int> signalsSeen;
    bool onWindowThread = true;
    QObject::connect(&runner, &CaptureRunner::fingerSignal, [&](int sig) {
        // Stays true only if every fingerSignal was delivered on the thread of the
        // QCoreApplication instance.
        onWindowThread = onWindowThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        signalsSeen.push_back(sig);
    });
    // Atomics, because the sink writes them on the worker thread while the test reads them on its
    // own thread.
    std::atomic<int> frames{0};
    std::atomic<bool> framesOnWorker{true};
    const auto windowThread = std::this_thread::get_id();
    // Counts frames of the simulated size; framesOnWorker turns false if any frame arrives on the
    // test's thread.
    runner.setFrameSink([&](const uchar*, int w, int h) {
        framesOnWorker = framesOnWorker && std::this_thread::get_id() != windowThread;
        frames += (w == SimulatedScanner::kFrameWidth && h == SimulatedScanner::kFrameHeight) ? 1 : 0;
    });

    ASSERT_TRUE(runner.start(kPurposeEnroll));
    // Returns false while the first capture is still running.
    EXPECT_FALSE(runner.start(kPurposeEnroll));  // one capture at a time
    ASSERT_TRUE(s.sdk.waitUntilWaiting(30000));
    // The window thread is free while the capture waits.
    QCoreApplication::processEvents();
    // processEvents has run any queued signal; finished being empty shows the capture is still
    // waiting and did not block this thread.
    EXPECT_TRUE(finished.isEmpty());
    for (int i = 0; i < 4; ++i)
        s.sdk.present(11);
    // QSignalSpy::wait runs an event loop until finished arrives or 30 s pass.
    ASSERT_TRUE(finished.wait(30000));
    // finished carries the result code as argument 0 and the template as argument 1.
    EXPECT_EQ(finished.first()[0].toInt(), kScannerOk);
    EXPECT_EQ(finished.first()[1].toByteArray(), SimulatedScanner::templateFor(11));
    // Delivers signals still queued before the recorded signals are checked.
    QCoreApplication::processEvents();
    // Repeated signals are told once each time they change: put on, take off, ...
    EXPECT_EQ(signalsSeen, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_TRUE(onWindowThread);
    // Every frame of the four samples reached the sink with the simulated size.
    EXPECT_EQ(frames.load(), 4 * SimulatedScanner::kFramesPerSample);
    EXPECT_TRUE(framesOnWorker.load());
    EXPECT_FALSE(runner.running());

    // A signal equal to the last one seen is not told.
    runner.setLastSignal(kSignalTakeOff);
    signalsSeen.clear();
    s.sdk.presentError(kUnableToCapture);
    // The queued error makes this match capture end with kUnableToCapture. With the last signal
    // preset to kSignalTakeOff, only signal 1 is expected to be told.
    ASSERT_TRUE(runner.start(kPurposeMatch));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.last()[0].toInt(), kUnableToCapture);
    QCoreApplication::processEvents();
    EXPECT_EQ(signalsSeen, (std::vector<int>{1}));
}

// stop cancels a waiting capture and drops its outcome: no finished or fingerSignal arrives, even
// after 50 ms of event processing.
TEST_F(Runner, StopCancelsABlockedCaptureAndNothingOfItArrivesAfterwards)
{
    QSignalSpy finished(&runner, &CaptureRunner::finished);
    QSignalSpy told(&runner, &CaptureRunner::fingerSignal);
    ASSERT_TRUE(runner.start(kPurposeEnroll));
    ASSERT_TRUE(s.sdk.waitUntilWaiting(30000));
    // running() is false as soon as stop returns, so it is checked directly.
    runner.stop();
    EXPECT_FALSE(runner.running());
    // qWait processes events for 50 ms, giving any queued finished or fingerSignal the chance to
    // arrive.
    QTest::qWait(50);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(told.isEmpty());

    // Stopping right after starting, before the capture waits, ends it too.
    for (int i = 0; i < 20; ++i) {
        // Twenty start/stop pairs with no wait in between. Each start must be accepted, so each
        // stop must have ended its capture even if it came before the capture waited.
        ASSERT_TRUE(runner.start(kPurposeMatch));
        runner.stop();
    }
    // And the runner captures again.
    s.sdk.present(5);
    // The queued finger 5 lets this capture end at once with kScannerOk, showing the runner is
    // still usable.
    ASSERT_TRUE(runner.start(kPurposeMatch));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.last()[0].toInt(), kScannerOk);
}

// Destroying a runner while its capture waits must cancel the capture and detach the runner's
// callback from the scanner. A later direct capture must then not call into the destroyed runner.
TEST(RunnerLifetime, DestroyingARunnerMidCaptureCancelsItAndRemovesTheCallback)
{
    StartedScanner s(1);
    {
        CaptureRunner runner(s.sdk);
        // attach installs the runner's callback on the scanner; the destructor has to remove it.
        runner.attach();
        ASSERT_TRUE(runner.start(kPurposeMatch));
        ASSERT_TRUE(s.sdk.waitUntilWaiting(30000));
    }
    // The callback is gone: a capture now calls nothing of the destroyed runner.
    s.sdk.present(1);
    QByteArray templ;
    // This capture fires the scanner callback; it can pass only if no callback of the destroyed
    // runner is left.
    EXPECT_EQ(s.sdk.enroll(0, kPurposeMatch, templ), kScannerOk);
    // Runs any events the destroyed runner might have posted.
    QCoreApplication::processEvents();
}
