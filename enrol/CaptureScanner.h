#pragma once
// The scanner as the enrolment and verify windows hold it: started afresh with the
// enrolment settings and the frame size given to the window's picture, and ended once.

#include <QString>

#include <functional>

namespace att::platform {
class ScannerSdk;
}
namespace att::scanner {
class CaptureRunner;
}
namespace att::shared {
class GreyImageView;
}

namespace att::enrol {

class CaptureScanner {
public:
    CaptureScanner(platform::ScannerSdk& sdk, scanner::CaptureRunner& runner) : sdk_(sdk), runner_(runner) {}
    ~CaptureScanner() { close(); }
    CaptureScanner(const CaptureScanner&) = delete;
    CaptureScanner& operator=(const CaptureScanner&) = delete;

    struct Opened {
        int init = 0;           // the SDK's code of its start; nothing else is done when it failed
        bool prepared = false;  // the picture took the frame size
    };
    // Starts the SDK (ending an earlier start first), attaches the capture runner and sets
    // the frame source and the enrolment security; a setting that fails is told through
    // `report` and the start goes on.
    Opened open(shared::GreyImageView& picture, const std::function<void(const QString&)>& report);
    // Stops a capture under way and ends the SDK when it was started.
    void close();

private:
    platform::ScannerSdk& sdk_;
    scanner::CaptureRunner& runner_;
    bool open_ = false;
};

}  // namespace att::enrol
