#pragma once
// Whose finger lies on the scanner: the live template against the stored templates of the
// local DataFinger table, one stored template at a time, the first match winning, and the
// scanner's lights set by the outcome. No widgets; runs on the window thread.
//
// The rows are read at each identification on the look-up connection, so templates the
// updater adds take part at once. A stored template that is empty or longer than the
// scanner's template size is left out of the walk.

#include "platform/ScannerSdk.h"
#include "shared/db/Database.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace att::timeclock {

// The lights the clock shows (green, red).
inline constexpr int kLightOn = 130;

// The security value the clock sets for `optLevelFP`: 0 800000, 1 220000, 2 110000,
// 3 50000, any other level 1.
qint64 securityValueForLevel(int levelFP);

struct IdentifyOutcome {
    enum class Kind {
        Match,     // humanId is the employee; green light
        NoMatch,   // no stored template matched (also: none stored); red light
        SdkError,  // the scanner failed with `code`; no light
        DbError,   // the templates could not be read (`error`); no light
    };
    Kind kind = Kind::NoMatch;
    QString humanId;
    int code = platform::kScannerOk;
    // The scanner failed before the walk (template size, base template).
    bool beforeWalk = false;
    QString error;
    int compared = 0;  // stored templates handed to the scanner
    int skipped = 0;   // stored templates left out (empty, or longer than the template size)
};

// Matches `live` (the template just captured) against the stored templates: all rows of
// DataFinger in table order, or only the rows of `onlyHumanId` when it is given (the
// employee typed on the keypad). Sets the lights: (130, 0) on a match, (0, 130) when
// nothing matched.
IdentifyOutcome IdentifyFingerprint(platform::ScannerSdk& sdk, db::Connection& lookup, const QByteArray& live,
                                    const std::optional<QString>& onlyHumanId = std::nullopt);

// The typed-ID verification: the same walk over the typed employee's rows only.
inline IdentifyOutcome VerifyFingerprintById(platform::ScannerSdk& sdk, db::Connection& lookup,
                                             const QByteArray& live, const QString& humanId)
{
    return IdentifyFingerprint(sdk, lookup, live, humanId);
}

}  // namespace att::timeclock
