#pragma once
// Whose finger lies on the scanner: the live template against the stored templates of the
// local DataFinger table, one stored template at a time, the first match winning, and the
// scanner's lights set by the outcome. No widgets; runs on the window thread.
//
// The stored templates are kept in memory (StoredTemplates) and read again only when
// another program changed the local file, so templates the updater copies take part at the
// next identification. A stored template that is empty or longer than the scanner's
// template size is left out of the walk.

#include "platform/ScannerSdk.h"
#include "shared/db/Database.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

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

// The rows of the local DataFinger table (HumanID and template, in table order), kept
// between identifications. Before handing them out it asks SQLite whether the file changed
// since it last read them (PRAGMA data_version) and reads the table again only then. That
// number moves only for changes committed through other connections than the one asked,
// so it is asked on `watch`, the connection the clock writes its punches through: the
// clock's own punches do not count as a change, while the updater's copy (another process)
// and any other writer do. The clock never writes DataFinger through `watch`. Without a
// `watch` connection, or when the question fails, the table is read at every call.
class StoredTemplates {
public:
    struct Stored {
        QString humanId;
        QByteArray templ;
    };
    explicit StoredTemplates(db::Connection& lookup, db::Connection* watch = nullptr) : lookup_(lookup), watch_(watch) {}
    // The rows, read again on `lookup` when the file changed. Throws db::DbError (the rows
    // are then read again at the next call).
    const std::vector<Stored>& rows();
    // How many times the table was read.
    int reads() const { return reads_; }

private:
    std::optional<qint64> dataVersion();

    db::Connection& lookup_;
    db::Connection* watch_;
    std::vector<Stored> rows_;
    std::optional<qint64> readAt_;  // the data version when the rows were read
    bool loaded_ = false;
    int reads_ = 0;
};

// Matches `live` (the template just captured) against the stored templates: all rows of
// DataFinger in table order, or only the rows of `onlyHumanId` when it is given (the
// employee typed on the keypad). Sets the lights: (130, 0) on a match, (0, 130) when
// nothing matched.
IdentifyOutcome IdentifyFingerprint(platform::ScannerSdk& sdk, StoredTemplates& stored, const QByteArray& live,
                                    const std::optional<QString>& onlyHumanId = std::nullopt);
// The same, reading the table for this one walk.
inline IdentifyOutcome IdentifyFingerprint(platform::ScannerSdk& sdk, db::Connection& lookup, const QByteArray& live,
                                           const std::optional<QString>& onlyHumanId = std::nullopt)
{
    StoredTemplates stored(lookup);
    return IdentifyFingerprint(sdk, stored, live, onlyHumanId);
}

// The typed-ID verification: the same walk over the typed employee's rows only.
inline IdentifyOutcome VerifyFingerprintById(platform::ScannerSdk& sdk, StoredTemplates& stored,
                                             const QByteArray& live, const QString& humanId)
{
    return IdentifyFingerprint(sdk, stored, live, humanId);
}

}  // namespace att::timeclock
