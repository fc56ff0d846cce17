/*
 * Drives the scanner for the clock window. Captures run on the capture runner's thread; their
 * results arrive here on the window thread, and 20 ms timers run the match after captureFinished
 * returns. The mode set when a capture starts picks Timer1 for the automatic cycle or Timer2 for
 * typed-ID verification. A failure only sets restart_; the next clockTick resets the scanner after
 * an overflow and, in automatic mode, arms the next capture. frameGeneration_ and shutDown_ keep
 * frames and handlers of a stopped capture, or of a closed-down object, from reaching the window.
 */
#include "timeclock/ScanControl.h"

#include "platform/Prompt.h"
#include "shared/app/modRegistry.h"
#include "shared/scanner/ScannerTexts.h"
#include "timeclock/ClockTexts.h"

#include <QMetaObject>
#include <QTimer>

#include <limits>
#include <utility>

namespace att::timeclock {

namespace {
constexpr int kMatchDelayMs = 20;
constexpr int kNextCaptureMs = 1500;
constexpr int kLightMs = 500;
constexpr int kStartTickMs = 1000;
// Timer5 ticks every second and startDelay_ goes 2 → 1 (wait) → 0 (start), so the first capture
// begins about two seconds after startAutoScan.
constexpr int kStartDelayTicks = 2;

QTimer* makeTimer(QObject* parent, const char* name, bool singleShot)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setSingleShot(singleShot);
    return t;
}
}  // namespace

ScanControl::ScanControl(ClockEnv& env, platform::ScannerSdk& sdk, QObject* parent)
    : QObject(parent), env_(env), sdk_(sdk), runner_(sdk)
{
    Timer1 = makeTimer(this, "Timer1", true);
    Timer2 = makeTimer(this, "Timer2", true);
    Timer3 = makeTimer(this, "Timer3", false);
    Timer3->setInterval(kLightMs);
    Timer5 = makeTimer(this, "Timer5", false);
    Timer5->setInterval(kStartTickMs);
    connect(Timer1, &QTimer::timeout, this, &ScanControl::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &ScanControl::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &ScanControl::Timer3_Timer);
    connect(Timer5, &QTimer::timeout, this, &ScanControl::Timer5_Timer);

    connect(&runner_, &scanner::CaptureRunner::finished, this, &ScanControl::captureFinished);
    connect(&runner_, &scanner::CaptureRunner::fingerSignal, this, &ScanControl::fingerSignal);
    // Called on the capture thread: the frame is copied there and passed on by a queued
    // call; frames of a capture that was stopped are dropped.
    runner_.setFrameSink([this](const uchar* pixels, int width, int height) {
        // Read when the frame arrives and compared again when the queued call runs; a stopCapture
        // in between bumps it. The queued call carries its own copy of the width × height bytes.
        const quint64 generation = frameGeneration_.load();
        const QByteArray copy(reinterpret_cast<const char*>(pixels), qsizetype(width) * height);
        QMetaObject::invokeMethod(
            this,
            [this, generation, copy] {
                if (generation == frameGeneration_.load() && !shutDown_)
                    emit frame(copy);
            },
            Qt::QueuedConnection);
    });
}

ScanControl::~ScanControl() { shutdown(); }

void ScanControl::ShowVuqError(int code)
{
    emit message(scanner::GetVuqErrorText(code, scanner::ScannerProgram::Clock));
    // On overflow the capture stops now, and the next clockTick restarts the scanner through
    // resetvuq.
    if (code == platform::kRetriesOverflow) {
        overflow_ = true;
        restart_ = true;
        stopCapture();
    }
    if (code == platform::kDeviceFailure && !env_.options.autoScan && !deviceFailed_) {
        deviceFailed_ = true;
        emit deviceFailed();
    }
}

bool ScanControl::SetVuqStart()
{
    // Cleared first so that an early false return leaves the scanner marked as not started. The
    // steps before the size check go on after a failure.
    started_ = false;
    sdk_.initialize();  // a failure here shows up at the first capture
    if (const int code = sdk_.setParam(platform::kParamFrameSource, 1))
        ShowVuqError(code);
    if (const int code = runner_.attach())
        ShowVuqError(code);
    if (const int code = sdk_.setParam(platform::kParamSecurity, securityValueForLevel(env_.options.levelFP))) {
        platform::message(QStringLiteral("Tavrel"), QStringLiteral("err5"), platform::Icon::None);
        ShowVuqError(code);
    }
    qint64 width = 0, height = 0;
    if (const int code = sdk_.getParam(platform::kParamFrameWidth, width))
        ShowVuqError(code);
    if (const int code = sdk_.getParam(platform::kParamFrameHeight, height))
        ShowVuqError(code);
    constexpr qint64 most = std::numeric_limits<int>::max();
    // width × height must fit in an int. Thanks to the order of the checks, the product is formed
    // only from values up to INT_MAX, so it cannot overflow a qint64. Example: 65536 × 65536 is
    // over INT_MAX and fails.
    if (width < 1 || height < 1 || width > most || height > most || width * height > most)
        return false;
    width_ = int(width);
    height_ = int(height);
    emit pictureReset(width_, height_);
    typed_.reset();
    started_ = true;
    // A fresh start drops any pending typed limit and stops the lights until the next put-finger
    // signal.
    Timer3->stop();
    return true;
}

void ScanControl::startAutoScan()
{
    startDelay_ = kStartDelayTicks;
    Timer5->start();
}

void ScanControl::Timer5_Timer()
{
    if (--startDelay_ > 0)
        return;
    Timer5->stop();
    StartAutoScanThread();
}

bool ScanControl::StartAutoScanThread()
{
    if (shutDown_ || runner_.running())
        return false;
    mode_ = Mode::Auto;
    return runner_.start(platform::kPurposeMatch);
}

bool ScanControl::StartVerifyThread(const QString& humanId)
{
    if (shutDown_)
        return false;
    if (runner_.running()) {
        // A verification still waits for its finger: it now verifies the ID confirmed last.
        if (mode_ != Mode::Verify)
            return false;
        verifyId_ = humanId;
        return true;
    }
    mode_ = Mode::Verify;
    verifyId_ = humanId;
    return runner_.start(platform::kPurposeMatch);
}

void ScanControl::limitNextMatchTo(const QString& humanId) { typed_ = humanId; }

void ScanControl::captureFinished(int code, const QByteArray& templ)
{
    // Nothing is reported after shutdown. A failed capture only shows its text and then waits for
    // clockTick.
    if (shutDown_)
        return;
    if (code != platform::kScannerOk) {
        captureFailed(code);
        return;
    }
    live_ = templ;
    if (mode_ == Mode::Auto) {
        // The mode set when the capture started picks the timer; either one matches 20 ms later.
        armTimer1("0", kMatchDelayMs);
    } else {
        Timer2->setInterval(kMatchDelayMs);
        Timer2->start();
    }
}

void ScanControl::armTimer1(const char* tag, int ms)
{
    // Restarting the single-shot timer replaces any pending arm, so Timer1_Timer reads the tag set
    // last.
    timer1Tag_ = QString::fromLatin1(tag);
    Timer1->setInterval(ms);
    Timer1->start();
}

void ScanControl::fingerSignal(int signal)
{
    if (signal == platform::kSignalPutFinger) {
        emit numberedMessage(MsgPutFinger);
        // Timer3 repeats every 500 ms until it is stopped; it lights only while the last signal is
        // still put-finger.
        Timer3->start();
    } else if (signal == platform::kSignalTakeOff) {
        emit numberedMessage(MsgTakeOff);
    }
}

void ScanControl::matchResult(const IdentifyOutcome& outcome)
{
    switch (outcome.kind) {
    case IdentifyOutcome::Kind::Match:
        emit matched(outcome.humanId);
        shared::SaveSettingString(kClockKey, QStringLiteral("UpdateTavrel"), QStringLiteral("False"));
        break;
    case IdentifyOutcome::Kind::NoMatch:
        emit identificationFailed({});
        emit pictureReset(width_, height_);
        break;
    case IdentifyOutcome::Kind::DbError:
        emit identificationFailed(outcome.error);
        emit pictureReset(width_, height_);
        break;
    // Both timer handlers deal with SdkError before they call this.
    case IdentifyOutcome::Kind::SdkError:
        break;
    }
}

IdentifyOutcome ScanControl::identifyOn(const std::optional<QString>& only)
{
    // The template is taken out of live_, so it is matched only once. A second call finds it
    // empty, and IdentifyFingerprint fails before the walk.
    const QByteArray templ = std::exchange(live_, {});
    if (!env_.lookup) {
        IdentifyOutcome out;
        out.kind = IdentifyOutcome::Kind::DbError;
        out.error = QStringLiteral("The local database is not open");
        return out;
    }
    // The templates stay in memory while the connections stay the same.
    if (!stored_ || storedLookup_ != env_.lookup.get() || storedWatch_ != env_.record.get()) {
        storedLookup_ = env_.lookup.get();
        storedWatch_ = env_.record.get();
        stored_ = std::make_unique<StoredTemplates>(*storedLookup_, storedWatch_);
    }
    return IdentifyFingerprint(sdk_, *stored_, templ, only);
}

void ScanControl::Timer1_Timer()
{
    Timer1->stop();
    if (shutDown_)
        return;
    // Tag "1": the pause after a result is over, so the picture is cleared and the next capture
    // starts.
    if (timer1Tag_ != QLatin1String("0")) {
        emit pictureReset(width_, height_);
        StartAutoScanThread();
        return;
    }
    emit searching();
    const IdentifyOutcome r = identifyOn(typed_);
    if (r.kind == IdentifyOutcome::Kind::SdkError) {
        captureFailed(r.code);  // the cycle goes on from the next tick
        return;
    }
    matchResult(r);
    // The typed limit covers one identification only. After an SDK error it is cleared by
    // clockTick instead.
    typed_.reset();
    // Marking the finger as taken off keeps Timer3 from lighting (1, 1) during the pause.
    runner_.setLastSignal(platform::kSignalTakeOff);
    emit promptCountdown();
    armTimer1("1", kNextCaptureMs);
}

void ScanControl::Timer2_Timer()
{
    Timer2->stop();
    if (shutDown_)
        return;
    emit searching();
    const IdentifyOutcome r = identifyOn(verifyId_);
    if (r.kind == IdentifyOutcome::Kind::SdkError) {
        // Failures before the walk are not shown. Either kind restarts at the next tick, which in
        // typed-ID mode does not capture by itself.
        if (!r.beforeWalk)
            ShowVuqError(r.code);
        restart_ = true;
    } else {
        matchResult(r);
    }
    runner_.setLastSignal(platform::kSignalTakeOff);
    emit verifyEnded();
    emit pictureReset(width_, height_);
    emit promptCountdown();
    typed_.reset();
    // A "True" UpdateFinger setting is cleared once a verification ends.
    if (shared::GetSettingString(kClockKey, QStringLiteral("UpdateFinger")) == QLatin1String("True"))
        shared::SaveSettingString(kClockKey, QStringLiteral("UpdateFinger"), QStringLiteral("False"));
}

void ScanControl::Timer3_Timer()
{
    if (runner_.lastSignal() == platform::kSignalPutFinger)
        sdk_.setDiodesStatus(1, 1);
}

void ScanControl::startLightTimer()
{
    if (!shutDown_)
        Timer3->start();
}

void ScanControl::stopLightTimer() { Timer3->stop(); }

void ScanControl::captureFailed(int code)
{
    ShowVuqError(code);
    restart_ = true;
}

void ScanControl::clockTick()
{
    if (!restart_ || shutDown_)
        return;
    restart_ = false;
    // exchange reads and clears the flag in one step, so the scanner is reset once per overflow.
    if (std::exchange(overflow_, false)) {
        stopCapture();
        resetvuq();
    }
    typed_.reset();
    runner_.setLastSignal(platform::kSignalTakeOff);
    emit promptCountdown();
    // Only the automatic cycle captures again by itself; typed-ID mode waits for the keypad.
    if (env_.options.autoScan)
        armTimer1("1", kNextCaptureMs);
}

void ScanControl::stopCapture()
{
    // The generation moves before the runner stops, so frames queued while it is stopping are
    // dropped as well.
    ++frameGeneration_;
    runner_.stop();
}

void ScanControl::optionsApplied(bool autoScanSwitchedOff)
{
    Timer3->stop();
    runner_.setLastSignal(0);
    if (!autoScanSwitchedOff)
        return;
    // Only when automatic scan is switched off do the automatic-cycle timers, the capture and the
    // scanner stop.
    Timer1->stop();
    Timer5->stop();
    stopCapture();
    sdk_.terminate();
    started_ = false;
}

void ScanControl::shutdown()
{
    if (shutDown_)
        return;
    // Set before anything is stopped, so frames already queued and timer handlers that run later
    // return without effect. The destructor calls this too.
    shutDown_ = true;
    for (QTimer* t : {Timer1, Timer2, Timer3, Timer5})
        t->stop();
    stopCapture();
    sdk_.terminate();
    started_ = false;
}

}  // namespace att::timeclock
