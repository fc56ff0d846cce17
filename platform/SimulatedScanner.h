#pragma once
// A fingerprint scanner without a device: the scanner the programs use on this platform
// and the double the tests script.
//
// Fingers are numbered (any number from 1). A person or a test "presents" a finger by
// queueing a presentation; each sample of a capture takes the next presentation from the
// queue and blocks while the queue is empty, until a presentation arrives or cancel() is
// called. A presentation may instead carry a result code, which ends that capture with the
// code (an unreadable finger, a device failure).
//
// Templates: every finger has one deterministic template (templateFor): a 4-byte magic, the
// finger number, the template's length, then bytes derived from the finger number. Two
// templates match when both are well formed and name the same finger; anything else (a
// zeroed buffer, a cut or altered template) never matches. The security value is kept
// but does not change the outcome.
//
// Frames: synthetic grey frames of kFrameWidth x kFrameHeight (ridges around a centre that
// depends on the finger) are handed to the callback while a finger lies on the scanner,
// between the signals "put the finger on" and "take it off".
//
// Disconnected (setConnected(false)): initialize() and enroll() give kDeviceNotConnected.
// Light calls (setDiodesStatus) are recorded.

#include "platform/ScannerSdk.h"

#include <QList>
#include <QPair>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace att::platform {

class SimulatedScanner : public ScannerSdk {
public:
    static constexpr int kFrameWidth = 240;
    static constexpr int kFrameHeight = 320;
    static constexpr int kFramesPerSample = 3;

    // The template every capture of `finger` gives.
    static QByteArray templateFor(int finger);
    // The finger a template names; 0 when it is not a well-formed template.
    static int fingerOf(const QByteArray& templ);
    // Frame `step` of `finger` on the scanner (width x height bytes, top row first).
    static QByteArray frameFor(int finger, int step);

    // ScannerSdk
    int initialize() override;
    int terminate() override;
    int setParam(int param, qint64 value) override;
    int getParam(int param, qint64& value) override;
    int setCallback(ScannerCallback callback) override;
    int enroll(int reserved, int purpose, QByteArray& templ) override;
    int setBaseTemplate(const QByteArray& templ) override;
    int identify(const QByteArray& candidate, int& matches) override;
    int setDiodesStatus(int green, int red) override;
    void cancel() override;

    // Scripting, from any thread.
    void present(int finger);          // one sample of `finger`
    void presentError(int code);       // the next sample fails with `code`
    void setConnected(bool connected);
    bool connected() const;
    int pendingPresentations() const;
    // True while a capture waits for a presentation.
    bool waitingForFinger() const;
    // Blocks until a capture waits for a presentation or `timeoutMs` passes.
    bool waitUntilWaiting(int timeoutMs) const;

    // What was done with it.
    bool initialized() const;
    int initializeCount() const;
    int terminateCount() const;
    qint64 param(int param) const;  // as last set; 0 when never set
    QList<QPair<int, int>> diodeCalls() const;

private:
    struct Presentation {
        int finger = 0;
        int code = kScannerOk;
    };
    // Waits for the next presentation; false when cancelled.
    bool takePresentation(Presentation& p);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Presentation> queue_;
    bool connected_ = true;
    bool initialized_ = false;
    bool capturing_ = false;
    bool cancelRequested_ = false;
    bool waiting_ = false;
    int initializeCount_ = 0;
    int terminateCount_ = 0;
    qint64 frameSource_ = 0;
    qint64 security_ = 0;
    qint64 samples_ = 1;
    QByteArray base_;
    ScannerCallback callback_;
    QList<QPair<int, int>> diodes_;
};

}  // namespace att::platform
