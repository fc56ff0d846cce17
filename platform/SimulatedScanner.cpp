/*
 * Keeps the program-wide scanner slot and a simulated scanner whose fingers are plain numbers. A
 * capture waits on a queue of presentations, each a finger or an error code, fed from another
 * thread by present and presentError. One mutex guards all state; one condition variable wakes a
 * waiting capture on a presentation, cancel or terminate, and wakes waitUntilWaiting when a
 * capture starts to wait. Templates are bytes built deterministically from the finger number, so
 * identify recovers the finger from both templates and compares the numbers. Other accessors
 * report call counts, parameters and diode calls for tests.
 */
#include "platform/SimulatedScanner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

namespace att::platform {

namespace {

constexpr char kMagic[4] = {'S', 'F', 'T', '1'};
// Header: 4 magic bytes, the finger in 4 little-endian bytes, the length in 2 little-endian bytes.
constexpr int kHeaderBytes = 10;

// Lengths run from 400 to 1599 bytes, within kMaxTemplateBytes and two header bytes: finger 1
// gives 400 + 131 = 531, finger 10 gives 400 + 1310 % 1200 = 510.
int templateLength(int finger) { return 400 + int((quint32(finger) * 131u) % 1200u); }

// Low byte first: the length 531 (0x0213) is written as 0x13, 0x02.
void putLE(char* at, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

quint32 getLE(const char* at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(uchar(at[i])) << (8 * i);
    return v;
}

// The scanner that answers until one is installed: nothing is attached.
class NoScanner : public ScannerSdk {
public:
    int initialize() override { return kDeviceNotConnected; }
    int terminate() override { return kScannerOk; }
    int setParam(int, qint64) override { return kDeviceNotConnected; }
    int getParam(int, qint64&) override { return kDeviceNotConnected; }
    int setCallback(ScannerCallback) override { return kDeviceNotConnected; }
    int enroll(int, int, QByteArray&) override { return kDeviceNotConnected; }
    int setBaseTemplate(const QByteArray&) override { return kDeviceNotConnected; }
    // matches is cleared even here, so a caller never reads a match left from before.
    int identify(const QByteArray&, int& matches) override
    {
        matches = 0;
        return kDeviceNotConnected;
    }
    int setDiodesStatus(int, int) override { return kDeviceNotConnected; }
    void cancel() override {}
};

NoScanner noScanner;
// Atomic, so installing and looking up from different threads do not race; the slot never owns the
// scanner.
std::atomic<ScannerSdk*> installed{nullptr};

}  // namespace

ScannerSdk& currentScanner()
{
    ScannerSdk* s = installed.load();
    return s ? *s : noScanner;
}

// Returns nullptr when the unconnected scanner was in place, not its address.
ScannerSdk* setCurrentScanner(ScannerSdk* scanner) { return installed.exchange(scanner); }

QByteArray SimulatedScanner::templateFor(int finger)
{
    // Numbers below 1 have no template; callers get an empty array.
    if (finger <= 0)
        return {};
    const int length = templateLength(finger);
    QByteArray t(length, '\0');
    std::memcpy(t.data(), kMagic, 4);
    putLE(t.data() + 4, quint32(finger), 4);
    putLE(t.data() + 8, quint32(length), 2);
    // The body is a shift-and-xor sequence seeded by the finger, so one finger always yields the
    // same bytes, which fingerOf depends on.
    quint32 x = quint32(finger) * 2654435761u ^ 0x9E3779B9u;
    for (int i = kHeaderBytes; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        t[i] = char(x & 0xFF);
    }
    return t;
}

int SimulatedScanner::fingerOf(const QByteArray& templ)
{
    // Cheap rejects before the full template is built again.
    if (templ.size() < kHeaderBytes || std::memcmp(templ.constData(), kMagic, 4) != 0)
        return 0;
    const quint32 finger = getLE(templ.constData() + 4, 4);
    // Values above the int range would not become a positive finger.
    if (finger == 0 || finger > 0x7FFFFFFFu)
        return 0;
    // The whole array is compared, so a changed body byte or a wrong length yields 0.
    return templ == templateFor(int(finger)) ? int(finger) : 0;
}

QByteArray SimulatedScanner::frameFor(int finger, int step)
{
    // White is the bare glass; only pixels inside the finger's outline are drawn.
    QByteArray frame(kFrameWidth * kFrameHeight, char(255));
    // The ridge centre moves by finger: finger 1 gives cx = W/2 + 17 - 30 = W/2 - 13 and cy = H/2
    // + 29 - 40 = H/2 - 11.
    const double cx = kFrameWidth / 2.0 + double((finger * 17) % 60) - 30.0;
    const double cy = kFrameHeight / 2.0 + double((finger * 29) % 80) - 40.0;
    // Ridge spacing is 3, 4 or 5 pixels by finger.
    const double spacing = 3.0 + finger % 3;
    const double rx = kFrameWidth * 0.42, ry = kFrameHeight * 0.44;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const double dx = x - kFrameWidth / 2.0, dy = y - kFrameHeight / 2.0;
            // The outline is an ellipse of radii 0.42 W and 0.44 H around the frame centre, not
            // the ridge centre.
            if ((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) > 1.0)
                continue;  // outside the finger: the bare glass
            const double r = std::hypot(x - cx, (y - cy) * 0.8);
            // Each step shifts the rings' phase by 0.35, so the frames of one sample differ.
            const double v = 150.0 + 100.0 * std::sin(r / spacing + step * 0.35);
            frame[y * kFrameWidth + x] = char(int(std::clamp(v, 0.0, 255.0)));
        }
    }
    return frame;
}

int SimulatedScanner::initialize()
{
    std::lock_guard lock(mutex_);
    // Counted before any check, so failed attempts count too.
    ++initializeCount_;
    if (!connected_)
        return kDeviceNotConnected;
    // A second initialize without terminate in between is refused.
    if (initialized_)
        return kRepeatedUse;
    initialized_ = true;
    return kScannerOk;
}

int SimulatedScanner::terminate()
{
    std::lock_guard lock(mutex_);
    ++terminateCount_;
    // terminate ends a capture under way (it returns kCanceled), and works even when disconnected.
    if (capturing_) {
        cancelRequested_ = true;
        changed_.notify_all();
    }
    initialized_ = false;
    // Without a base template identify fails with kInvalidArgument until a new one is set.
    base_.clear();
    return kScannerOk;
}

int SimulatedScanner::setParam(int param, qint64 value)
{
    std::lock_guard lock(mutex_);
    if (!connected_)
        return kDeviceNotConnected;
    switch (param) {
    case kParamFrameSource:
        // Stored unchecked; enroll runs only with source 1.
        frameSource_ = value;
        return kScannerOk;
    case kParamSecurity:
        security_ = value;
        return kScannerOk;
    case kParamSamples:
        if (value < 1 || value > 10)
            return kInvalidArgument;
        samples_ = value;
        return kScannerOk;
    default:
        return kInvalidArgument;
    }
}

int SimulatedScanner::getParam(int param, qint64& value)
{
    std::lock_guard lock(mutex_);
    if (!connected_)
        return kDeviceNotConnected;
    switch (param) {
    case kParamFrameWidth:
        value = kFrameWidth;
        return kScannerOk;
    case kParamFrameHeight:
        value = kFrameHeight;
        return kScannerOk;
    case kParamMaxTemplateSize:
        value = kMaxTemplateBytes;
        return kScannerOk;
    case kParamSamples:
        value = samples_;
        return kScannerOk;
    case kParamSecurity:
        value = security_;
        return kScannerOk;
    default:
        return kInvalidArgument;
    }
}

int SimulatedScanner::setCallback(ScannerCallback callback)
{
    std::lock_guard lock(mutex_);
    if (!connected_)
        return kDeviceNotConnected;
    callback_ = std::move(callback);
    return kScannerOk;
}

bool SimulatedScanner::takePresentation(Presentation& p)
{
    std::unique_lock lock(mutex_);
    // The notify wakes waitUntilWaiting as the capture starts to wait.
    waiting_ = true;
    changed_.notify_all();
    // A cancel wins over queued presentations: it returns false and leaves the queue as it is.
    changed_.wait(lock, [this] { return cancelRequested_ || !queue_.empty(); });
    waiting_ = false;
    if (cancelRequested_)
        return false;
    p = queue_.front();
    queue_.pop_front();
    return true;
}

int SimulatedScanner::enroll(int reserved, int purpose, QByteArray& templ)
{
    // The callback is copied under the lock and run without it, so a callback may call present or
    // cancel without deadlock, and setCallback during a capture does not affect it.
    ScannerCallback callback;
    int samples = 1;
    {
        std::lock_guard lock(mutex_);
        if (!connected_)
            return kDeviceNotConnected;
        if (!initialized_ || reserved != 0 || (purpose != kPurposeEnroll && purpose != kPurposeMatch))
            return kInvalidArgument;
        if (frameSource_ != 1)
            return kFrameSourceNotSet;
        if (capturing_)
            return kRepeatedUse;
        // A second concurrent enroll gets kRepeatedUse; clearing the cancel flag keeps an earlier
        // cancel from ending this capture.
        capturing_ = true;
        cancelRequested_ = false;
        callback = callback_;
        // A capture to match always takes one sample, whatever kParamSamples holds.
        samples = purpose == kPurposeEnroll ? int(samples_) : 1;
    }

    auto signal = [&](int s) {
        if (callback)
            callback(ScannerEvent{kEventSignal, s, 0, 0, nullptr});
    };
    int result = kScannerOk;
    int finger = 0;
    for (int sample = 0; sample < samples && result == kScannerOk; ++sample) {
        signal(kSignalPutFinger);
        Presentation p;
        if (!takePresentation(p)) {
            result = kCanceled;
            break;
        }
        // presentError(kEmptyFrame) makes enroll return 204, with no take-off signal.
        if (p.code != kScannerOk) {
            result = p.code;
            break;
        }
        // Frames are only built when there is a callback to receive them.
        for (int step = 0; step < kFramesPerSample && callback; ++step) {
            const QByteArray frame = frameFor(p.finger, step);
            callback(ScannerEvent{kEventFrame, 0, kFrameWidth, kFrameHeight,
                                  reinterpret_cast<const uchar*>(frame.constData())});
        }
        signal(kSignalTakeOff);
        // With four samples of fingers 7, 7, 8 the third sample ends the capture with
        // kSampleNotForPurpose.
        if (finger != 0 && p.finger != finger)
            result = kSampleNotForPurpose;  // the samples are of different fingers
        finger = p.finger;
    }

    // On failure templ is left as it was.
    std::lock_guard lock(mutex_);
    capturing_ = false;
    cancelRequested_ = false;
    if (result == kScannerOk)
        templ = templateFor(finger);
    return result;
}

int SimulatedScanner::setBaseTemplate(const QByteArray& templ)
{
    std::lock_guard lock(mutex_);
    // The bytes are not checked here: a template not made by this scanner is accepted but never
    // matches.
    if (templ.isEmpty() || templ.size() > kMaxTemplateBytes)
        return kInvalidArgument;
    base_ = templ;
    return kScannerOk;
}

int SimulatedScanner::identify(const QByteArray& candidate, int& matches)
{
    QByteArray base;
    {
        std::lock_guard lock(mutex_);
        // The base is copied under the lock and compared without it.
        base = base_;
    }
    matches = 0;
    // An oversized candidate is an error; a candidate of unknown shape just does not match.
    if (base.isEmpty() || candidate.size() > kMaxTemplateBytes)
        return kInvalidArgument;
    const int finger = fingerOf(base);
    // A base whose finger is 0 matches nothing, not even an identical candidate.
    if (finger != 0 && fingerOf(candidate) == finger)
        matches = 1;
    return kScannerOk;
}

int SimulatedScanner::setDiodesStatus(int green, int red)
{
    std::lock_guard lock(mutex_);
    // Recorded even while disconnected, so tests see every call.
    diodes_.append({green, red});
    return connected_ ? kScannerOk : kDeviceNotConnected;
}

void SimulatedScanner::cancel()
{
    std::lock_guard lock(mutex_);
    if (capturing_) {
        cancelRequested_ = true;
        changed_.notify_all();
    }
}

void SimulatedScanner::present(int finger)
{
    std::lock_guard lock(mutex_);
    // Presentations queue even with no capture under way and wait for the next one.
    queue_.push_back({finger, kScannerOk});
    changed_.notify_all();
}

void SimulatedScanner::presentError(int code)
{
    std::lock_guard lock(mutex_);
    queue_.push_back({0, code});
    changed_.notify_all();
}

void SimulatedScanner::setConnected(bool connected)
{
    std::lock_guard lock(mutex_);
    // Disconnecting does not end a capture under way.
    connected_ = connected;
}

bool SimulatedScanner::connected() const
{
    std::lock_guard lock(mutex_);
    return connected_;
}

int SimulatedScanner::pendingPresentations() const
{
    std::lock_guard lock(mutex_);
    return int(queue_.size());
}

bool SimulatedScanner::waitingForFinger() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool SimulatedScanner::waitUntilWaiting(int timeoutMs) const
{
    std::unique_lock lock(mutex_);
    // True at once when a capture already waits; false after the timeout.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return waiting_; });
}

bool SimulatedScanner::initialized() const
{
    std::lock_guard lock(mutex_);
    return initialized_;
}

int SimulatedScanner::initializeCount() const
{
    std::lock_guard lock(mutex_);
    return initializeCount_;
}

int SimulatedScanner::terminateCount() const
{
    std::lock_guard lock(mutex_);
    return terminateCount_;
}

qint64 SimulatedScanner::param(int param) const
{
    std::lock_guard lock(mutex_);
    switch (param) {
    case kParamFrameSource:
        return frameSource_;
    case kParamSecurity:
        return security_;
    case kParamSamples:
        return samples_;
    default:
        // Parameters that are not stored read as 0.
        return 0;
    }
}

QList<QPair<int, int>> SimulatedScanner::diodeCalls() const
{
    std::lock_guard lock(mutex_);
    return diodes_;
}

}  // namespace att::platform
