#pragma once
// The time windows of the processing runs, kept in BetweenTime: one row 'IN' and one row
// 'OUT', each with how far before (Time_Del) and how far after (Time_Add) the scheduled
// time a punch still counts, as "hh:mm".

#include "shared/db/Database.h"

#include <QString>

#include <optional>

namespace att::records {

struct TimeWindowTexts {
    QString inBefore, inAfter;    // Time_Del, Time_Add of the 'IN' row
    QString outBefore, outAfter;  // the same of the 'OUT' row
};

// One row of BetweenTime: Time_Del, Time_Add.
struct TimeWindowRow {
    QString before, after;
    bool operator==(const TimeWindowRow&) const = default;
};

// The rows as a window read them when it opened; nullopt for a row that was missing.
struct StoredTimeWindows {
    std::optional<TimeWindowRow> in, out;
    bool operator==(const StoredTimeWindows&) const = default;
    // The values a window shows: both rows, or nothing when either is missing.
    std::optional<TimeWindowTexts> shown() const;
};

// The rows as stored now. Throws db::DbError.
StoredTimeWindows readTimeWindows(db::Connection& conn);

// Whether all four are times "hh:mm" from 00:00 to 23:59.
bool validTimeWindows(const TimeWindowTexts& windows);

struct TimeWindowsSave {
    bool saved = false;
    QString refusal;  // why nothing was written, for the user; empty when saved
};

// Saves the windows a user typed over what the window read when it opened (`loaded`),
// as one locked unit. A row the user changed (its boxes differ from what the window
// showed; every row when it showed nothing) is written only when it is still stored as
// it was read: when another window changed or removed it since, nothing is written and
// the refusal names the row and what it holds now. A row the user did not change keeps
// what is stored (written as shown only when it was removed meanwhile). After a save the
// table holds exactly the 'IN' and the 'OUT' row; when it fails, what it held before.
// Throws db::DbError, and std::invalid_argument for a window that is not "hh:mm".
TimeWindowsSave saveTimeWindows(db::Connection& conn, const StoredTimeWindows& loaded, const TimeWindowTexts& typed);

}  // namespace att::records
