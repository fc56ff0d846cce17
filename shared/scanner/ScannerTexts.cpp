/*
 * Maps scanner result codes to the texts and message-box titles the programs show, and security
 * levels to the values the time clock sets.
 */
#include "shared/scanner/ScannerTexts.h"

#include "platform/Prompt.h"
#include "platform/ScannerSdk.h"

namespace att::scanner {

QString GetVuqErrorText(int code, ScannerProgram program)
{
    using namespace att::platform;
    switch (code) {
    case kScannerOk:
        return QStringLiteral("No errors");
    case kNoMemory:
        return QStringLiteral("No memory");
    case kInvalidArgument:
        return QStringLiteral("Invalid argument function call");
    case kRepeatedUse:
        return QStringLiteral("Repetition use some object (service)");
    case kSampleNotForPurpose:
        return QStringLiteral("Sample is not correspond purpose");
    case kInternalError:
        return QStringLiteral("Internal SDK error");
    case kUnableToCapture:
        return QStringLiteral("Unable to capture");
    case kCanceled:
        return QStringLiteral("Operation canceled by User");
    case kRetriesOverflow:
        return QStringLiteral("Number of retries is overflow");
    case kFrameSourceNotSet:
        return QStringLiteral("Frame source not set");
    case kDeviceNotConnected:
        // This is the one code whose text depends on the program: the clock's wording differs from
        // the enrolment program's.
        return program == ScannerProgram::Clock ? QStringLiteral("Device is not connect")
                                                : QStringLiteral("Device not connected");
    case kDeviceFailure:
        return QStringLiteral("Device failure");
    case kEmptyFrame:
        return QStringLiteral("Empty frame was returned");
    default:
        return QStringLiteral("Unknown error");
    }
}

QString vuqErrorTitle(int code)
{
    // The split is at 200 inclusive. For example, code 200 gets "SDK return code" and code 202
    // gets "Device return code".
    return code <= 200 ? QStringLiteral("SDK return code") : QStringLiteral("Device return code");
}

void showVuqErrorBox(int code)
{
    // The text is taken with the default program, so this box always shows the enrolment wording.
    platform::message(vuqErrorTitle(code), GetVuqErrorText(code), platform::Icon::None);
}

qint64 clockSecurityValue(int level)
{
    // The value falls as the level rises from 0 to 3; any level outside 0–3, negative ones
    // included, gets 1.
    switch (level) {
    case 0:
        return 800000;
    case 1:
        return 220000;
    case 2:
        return 110000;
    case 3:
        return 50000;
    default:
        return 1;
    }
}

}  // namespace att::scanner
