#pragma once
// The clock's scanner driver: starts the scanner, runs each capture on a thread of its own
// (the shared capture runner), hands the captured template to the window thread and
// matches it there, drives the lights, and tells the clock window what to show through
// its signals. No widgets: the window connects the signals to its finger picture, message
// line and punch display.
//
// Automatic cycle (optAutoScan on): startAutoScan() counts two one-second ticks (Timer5),
// then a capture waits for a finger; the template it gives arms Timer1 with the tag "0"
// (20 ms), whose handler matches that template against the stored ones; after the result
// Timer1 is armed with the tag "1" (1500 ms) and its handler clears the finger picture and
// starts the next capture. A failed capture or identification shows its text; the next
// clock tick (clockTick) starts capturing again, so that the clock never asks for a finger
// it does not take. After "Number of retries is overflow" that tick starts the scanner
// again first.
//
// Typed-ID verification (optAutoScan off): StartVerifyThread captures once; the template
// arms Timer2 (20 ms), whose handler matches it against the typed employee's templates.
//
// Lights: Timer3 (500 ms) sets (1, 1) while a finger is asked for; a match gives
// (130, 0), no match (0, 130).
//
// Threads: only the capture runs on the capture thread. Every signal of this class is
// emitted on the window thread; frames are copied on the capture thread and passed on by a
// queued call. Stopping a capture cancels it and waits for its thread (close-down,
// overflow, automatic scan switched off); nothing of a stopped capture is reported.

#include "platform/ScannerSdk.h"
#include "shared/scanner/CaptureRunner.h"
#include "timeclock/ClockEnv.h"
#include "timeclock/Identification.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

namespace att::timeclock {

class ScanControl : public QObject {
    Q_OBJECT
public:
    ScanControl(ClockEnv& env, platform::ScannerSdk& sdk, QObject* parent = nullptr);
    ~ScanControl() override;

    // Starts the scanner: initialise (a failure is not shown), frame source, callback,
    // the security value of optLevelFP (a failure shows the box "err5" first), the frame
    // size. Each failing step shows its text. False when the frame size is unusable.
    bool SetVuqStart();
    // The same after "Number of retries is overflow".
    bool resetvuq() { return SetVuqStart(); }
    bool started() const { return started_; }
    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }

    // The automatic cycle's first capture, two one-second ticks from now.
    void startAutoScan();
    // A capture for the automatic cycle now.
    bool StartAutoScanThread();
    // The record button in automatic mode: the next identification matches only this
    // employee's templates; the one after it all templates again.
    void limitNextMatchTo(const QString& humanId);
    std::optional<QString> typedEmployee() const { return typed_; }
    // Typed-ID verification: one capture, matched against `humanId`'s templates. While a
    // verification still waits for its finger, it takes the new ID instead. False while an
    // automatic capture is under way.
    bool StartVerifyThread(const QString& humanId);

    // Every tick of the clock timer: the restart after a failed capture or identification
    // (the scanner itself too after "Number of retries is overflow"): the prompt countdown,
    // and in automatic mode the next capture.
    void clockTick();
    bool restartPending() const { return restart_; }

    // The light timer.
    void startLightTimer();
    void stopLightTimer();

    // The options closed with OK: the light timer stops and the finger state becomes 0;
    // when automatic scan was switched off, the capture stops and the scanner ends.
    void optionsApplied(bool autoScanSwitchedOff);

    // Close-down: timers stopped, the capture cancelled and its thread joined, the scanner
    // terminated. Later calls do nothing.
    void shutdown();

    // The last finger signal: 0 none, 1 put the finger on, 2 take it off.
    int fingerState() const { return runner_.lastSignal(); }
    bool capturing() const { return runner_.running(); }
    QString timer1Tag() const { return timer1Tag_; }
    int startDelay() const { return startDelay_; }

    // The timers' handlers; public so that a test can run one instead of waiting.
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer5_Timer();

    QTimer* Timer1;  // automatic cycle: "0" match now, "1" next capture
    QTimer* Timer2;  // typed-ID verification: match now
    QTimer* Timer3;  // lights while a finger is asked for
    QTimer* Timer5;  // start delay

signals:
    // Prepare, or clear, the finger picture for frames of this size.
    void pictureReset(int width, int height);
    // One live frame (width x height grey bytes, top row first).
    void frame(const QByteArray& pixels);
    // A text for the message line (green).
    void message(const QString& text);
    // A numbered prompt: 5 "Put your finger on scaner", 6 "Take off your finger from scaner".
    void numberedMessage(int number);
    // A search begins.
    void searching();
    // A stored template of `humanId` matched: record the punch.
    void matched(const QString& humanId);
    // Nothing matched (empty message: "Not found your fingerprint"), or the templates
    // could not be read (the database's text).
    void identificationFailed(const QString& message);
    // Start the prompt countdown.
    void promptCountdown();
    // A typed-ID verification is over: the ID box and the record button are ready again.
    void verifyEnded();
    // "Device failure" with automatic scan off: the program ends.
    void deviceFailed();

private:
    enum class Mode { Auto, Verify };
    void captureFinished(int code, const QByteArray& templ);
    void fingerSignal(int signal);
    void ShowVuqError(int code);
    // A capture or identification failed: its text, and the restart at the next tick.
    void captureFailed(int code);
    void stopCapture();
    void armTimer1(const char* tag, int ms);
    void matchResult(const IdentifyOutcome& outcome);
    // Matches the last capture's template against the stored ones.
    IdentifyOutcome identifyOn(const std::optional<QString>& only);

    ClockEnv& env_;
    platform::ScannerSdk& sdk_;
    scanner::CaptureRunner runner_;
    Mode mode_ = Mode::Auto;
    QByteArray live_;              // the template of the last capture, matched next
    std::optional<QString> typed_;  // the next identification matches only this employee
    QString verifyId_;
    QString timer1Tag_;
    int startDelay_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool started_ = false;
    bool restart_ = false;   // a capture or identification failed: restart at the next tick
    bool overflow_ = false;  // ... and the scanner first
    bool deviceFailed_ = false;
    bool shutDown_ = false;
    std::atomic<quint64> frameGeneration_{0};
    std::unique_ptr<StoredTemplates> stored_;
    db::Connection* storedLookup_ = nullptr;
    db::Connection* storedWatch_ = nullptr;
};

}  // namespace att::timeclock
