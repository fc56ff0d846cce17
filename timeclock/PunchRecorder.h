#pragma once
// Recording one punch at the clock: who punches (the employee row, position and photo),
// which status the punch gets, the guard against a repeated punch, the stamp and the row
// written into tblTransaction of the clock's local file.

#include "platform/Clock.h"
#include "shared/db/Database.h"
#include "timeclock/ClockOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace att::timeclock {

// The status buttons of the clock window; pressing one releases the other.
enum class PressedButton { None, In, Out };

// What the IN and OUT buttons read (built-in or from the language file).
struct StatusCaptions {
    QString in = QStringLiteral("IN");
    QString out = QStringLiteral("OUT");
};

// "yyyy/mm/dd hh:mm:ss" of `now`, the year in the Buddhist era when `buddhistYear`.
// Its first ten characters are the day key.
QString GetStampText(const QDateTime& now, bool buddhistYear = true);

// The status a punch gets after the day's last stored status: "OUT" after "IN",
// "IN" after anything else or nothing.
QString statusAfter(const std::optional<QString>& lastStoredStatus);

// True when a punch at `now` repeats the day's last punch `lastStamp`: their times of day
// lie at most `delaySecs` seconds apart. An unreadable stamp is never a repeat.
bool isDuplicatePunch(const QString& lastStamp, const QTime& now, int delaySecs);

// The record of the punch under way.
struct PunchInfo {
    QString humanId;
    QString title;        // InidialTH
    QString name;         // Name
    QString position;     // PositionName, "-" when none
    QString department;   // DepartmentName, "-" when none
    QString statusText;   // what is shown: a button caption or the fixed status text
    QString statusValue;  // what is written: "IN" or "OUT"
    QString lastStamp;    // the stamp of today's newest punch, empty when none
    bool statusFromLast = false;  // the status follows the day's last punch
    bool hasPhotoRow = false;
    QByteArray photo;     // USR_Image
    qint64 photoSize = 0; // Image_Size
};

// Fills `info` for `humanId` from the record connection; false when no employee row has
// this code. Throws db::DbError when the database fails.
bool GetPunchInfoLocal(db::Connection& conn, const QString& humanId, PressedButton pressed,
                       const ClockOptions& options, const StatusCaptions& captions, const QDateTime& now,
                       PunchInfo& info);

// Inserts one punch row; throws db::DbError when the insert fails.
void InsertPunchLocal(db::Connection& conn, const QString& terminalId, const QString& humanId,
                      const QString& stamp, const QString& status);

struct PunchResult {
    enum class Kind {
        NoEmployee,  // the code has no employee row: nothing written
        Duplicate,   // a repeat of the day's last punch: nothing written
        Recorded,    // the row is written
        Failed,      // the database failed: nothing written
    };
    Kind kind = Kind::NoEmployee;
    PunchInfo info;
    QString stamp;  // the stamp written (Recorded)
    QString error;  // the database's text (Failed)
};

// The whole punch of one identified employee: look-up, status, duplicate guard, stamp,
// insert. The row is written before the caller shows success.
PunchResult recordPunch(db::Connection& conn, const QString& humanId, PressedButton pressed,
                        const ClockOptions& options, const StatusCaptions& captions,
                        const platform::Clock& clock);

// One entry of tblStampStat: from StampTime on, the employees of StampID punch StampStat.
struct StampStatEntry {
    QString stampId;
    QString stampTime;  // "hh:mm"
    QString stampStat;
};

// The whole tblStampStat in StampTime order. Throws db::DbError.
std::vector<StampStatEntry> LoadStampStatTable(db::Connection& conn);

// An employee typed into the ID box, looked up by the exact text.
struct TypedEmployee {
    QString humanId;
    int useKeys = 0;
};
// Throws db::DbError when the database fails.
std::optional<TypedEmployee> findTypedEmployee(db::Connection& conn, const QString& typed);

}  // namespace att::timeclock
