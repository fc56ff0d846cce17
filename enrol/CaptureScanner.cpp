/*
 * Keeps at most one SDK start at a time. open ends any earlier start, starts the SDK, and only on
 * success sets the frame source, attaches the runner and sets the security, then sizes the picture
 * from the SDK's frame width and height at 8 bits. close stops the runner first and terminates
 * only a start that open_ records.
 */
#include "enrol/CaptureScanner.h"

#include "platform/ScannerSdk.h"
#include "shared/scanner/CaptureRunner.h"
#include "shared/scanner/ScannerTexts.h"
#include "shared/ui/GreyImageView.h"

namespace att::enrol {

using namespace att::platform;

CaptureScanner::Opened CaptureScanner::open(shared::GreyImageView& picture,
                                            const std::function<void(const QString&)>& report)
{
    // initialize is never called twice without a terminate in between.
    if (open_) {
        sdk_.terminate();
        open_ = false;
    }
    Opened out;
    out.init = sdk_.initialize();
    if (out.init != kScannerOk)
        return out;
    // open_ is set before the settings, so close() terminates the SDK even when a setting fails.
    open_ = true;
    auto check = [&report](int code) {
        if (code != kScannerOk)
            report(scanner::GetVuqErrorText(code));
    };
    check(sdk_.setParam(kParamFrameSource, 1));
    check(runner_.attach());
    check(sdk_.setParam(kParamSecurity, scanner::kEnrolmentSecurity));
    qint64 width = 0, height = 0;
    check(sdk_.getParam(kParamFrameWidth, width));
    check(sdk_.getParam(kParamFrameHeight, height));
    out.prepared = picture.prepare(int(width), int(height), 8);
    return out;
}

void CaptureScanner::close()
{
    runner_.stop();
    if (open_) {
        sdk_.terminate();
        open_ = false;
    }
}

}  // namespace att::enrol
