#pragma once
// The fingerprint scanner as the enrolment program and the time clock drive it: the
// scanner library's operations and result codes as an interface. Programs never talk to
// a device library directly; they use the scanner installed here (a SimulatedScanner on
// this platform, see SimulatedScanner.h).
//
// Order of use, as every caller does it:
//   initialize(); setParam(kParamFrameSource, 1); setCallback(cb);
//   setParam(kParamSecurity, value); getParam(kParamFrameWidth/Height, ...);
//   for an enrolment: setParam(kParamSamples, 4); getParam(kParamMaxTemplateSize, ...);
//                     enroll(0, kPurposeEnroll, templ);
//   for a capture to match: enroll(0, kPurposeMatch, templ);
//   to match: setBaseTemplate(templ); then identify(candidate, count) once per stored
//             template, count > 0 meaning that candidate matches the base template;
//   terminate() when done.
//
// Threads: enroll() blocks until the capture ends, fails or is cancelled; it may run on
// any thread (the capture runner in shared/scanner runs it on a worker thread). The
// callback runs on the thread that called enroll(). cancel() may be called from any
// thread and makes a blocked enroll() return kCanceled. All other calls belong to one
// thread at a time.

#include "platform/InstallScope.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace att::platform {

// Result codes: 0 is success.
enum ScannerCode : int {
    kScannerOk = 0,
    kNoMemory = 2,
    kInvalidArgument = 3,
    kRepeatedUse = 4,
    kSampleNotForPurpose = 5,
    kInternalError = 6,
    kUnableToCapture = 7,
    kCanceled = 8,
    kRetriesOverflow = 9,
    kFrameSourceNotSet = 201,
    kDeviceNotConnected = 202,
    kDeviceFailure = 203,
    kEmptyFrame = 204,
};

// Parameter numbers of setParam/getParam.
enum ScannerParam : int {
    kParamFrameWidth = 1,        // get: frame width in pixels
    kParamFrameHeight = 2,       // get: frame height in pixels
    kParamFrameSource = 4,       // set: 1 = the attached device
    kParamSecurity = 7,          // set: matching threshold (higher = stricter)
    kParamSamples = 10,          // set: samples an enrolment takes
    kParamMaxTemplateSize = 6,   // get: the largest template enroll() can return
};

// The purpose argument of enroll().
enum ScannerPurpose : int {
    kPurposeMatch = 2,   // one sample, a template to match against stored ones
    kPurposeEnroll = 3,  // several samples (kParamSamples) joined into one template to store
};

// What the callback is told. `mask` has kEventFrame when a frame comes with the event and
// kEventSignal when `signal` carries a finger signal.
struct ScannerEvent {
    int mask = 0;
    int signal = 0;        // kSignalPutFinger or kSignalTakeOff
    int width = 0;         // frame size in pixels
    int height = 0;
    const uchar* pixels = nullptr;  // width x height grey bytes, top row first; valid
                                    // only during the call
};
inline constexpr int kEventFrame = 1;
inline constexpr int kEventSignal = 2;
inline constexpr int kSignalPutFinger = 1;
inline constexpr int kSignalTakeOff = 2;

using ScannerCallback = std::function<void(const ScannerEvent&)>;

// Templates are opaque byte strings of at most this many bytes.
inline constexpr int kMaxTemplateBytes = 4666;

class ScannerSdk {
public:
    virtual ~ScannerSdk() = default;

    virtual int initialize() = 0;
    virtual int terminate() = 0;
    virtual int setParam(int param, qint64 value) = 0;
    virtual int getParam(int param, qint64& value) = 0;
    // The callback in place of the parameter that takes its address; an empty function
    // removes it. Called on the thread that runs enroll().
    virtual int setCallback(ScannerCallback callback) = 0;
    // Captures for `purpose`; on success `templ` holds the template. `reserved` is 0.
    virtual int enroll(int reserved, int purpose, QByteArray& templ) = 0;
    virtual int setBaseTemplate(const QByteArray& templ) = 0;
    // Compares one stored template with the base template; `matches` is 1 on a match,
    // else 0.
    virtual int identify(const QByteArray& candidate, int& matches) = 0;
    // The scanner's two lights (green, red), 0 off up to 255.
    virtual int setDiodesStatus(int green, int red) = 0;
    // Ends a blocked enroll() with kCanceled; callable from any thread. Without a capture
    // under way it does nothing (the next capture is not affected).
    virtual void cancel() = 0;
};

// The program-wide scanner. Until one is installed, the answer is a scanner that is not
// connected (every call returns kDeviceNotConnected).
ScannerSdk& currentScanner();
// Installs `scanner` (nullptr: back to the unconnected one) and returns the one it
// replaces. The caller keeps ownership and keeps it alive while installed.
ScannerSdk* setCurrentScanner(ScannerSdk* scanner);
// Installs a scanner for the lifetime of this object.
using ScannerScope = InstallScope<ScannerSdk, &setCurrentScanner>;

}  // namespace att::platform
